// ossuptexports.cpp
