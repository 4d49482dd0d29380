// process.cpp
