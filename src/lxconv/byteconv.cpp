// byteconv.cpp
