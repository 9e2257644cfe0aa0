// SPDX-License-Identifier: MIT
#include "app/ui/application_start.h"

int main(int argc, char** argv) {
  return ornalume::RunOrnalume(argc, argv);
}
