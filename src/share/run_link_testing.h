// The CRC-32 a run's link closes with, for the tests' known answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "share/run_link.h"

// As zlib's crc32(0, data, size).
uint32_t RunLinkCrc32(const uint8_t* data, size_t size);
