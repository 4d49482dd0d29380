// vqatsuptmod.cpp
