#include "app/Application.h"

int main(int argc, char** argv) { return amorelle::runApplication(argc, argv); }
