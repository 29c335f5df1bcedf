// Wiping memory that held key material, in a way the optimiser keeps.
#pragma once

#include <cstddef>

inline void SecureWipe(void* data, size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (size--) *p++ = 0;
}
