// thread.cpp
