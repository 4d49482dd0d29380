// critsec.cpp
