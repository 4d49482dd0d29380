// lxstring.cpp
