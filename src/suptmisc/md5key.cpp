// md5key.cpp
