// sizedstr.cpp
