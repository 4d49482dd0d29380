// ucs2str.cpp
