// rfc1321.cpp
