// hextext.cpp
