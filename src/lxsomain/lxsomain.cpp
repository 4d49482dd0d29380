// lxsomain.cpp
