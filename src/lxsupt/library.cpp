// library.cpp
