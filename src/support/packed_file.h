// The packed file format: a 4-byte length, then the content raw or as an LZSS bit stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zintaro {

// The length that precedes the payload: unsigned 32-bit, little-endian.
inline constexpr std::size_t kPackedHeaderSize = 4;
// Content of this many bytes or fewer is stored raw; anything longer is compressed.
inline constexpr uint32_t kLargestRawContent = 100;

// Bytes Compress may write for n input bytes: the stream of n literals, the end marker and
// twelve trailing zero bits. No stream is longer.
inline constexpr std::size_t CompressBound(std::size_t n) { return (9 * n + 25) / 8; }

// The most content a compressed payload of this many bytes can expand to. Every bit of the
// stream yields at most one byte (a 17-bit match gives 17 bytes), and the token that runs past
// the end of the data yields at most 17 more before the zeros that follow it read as an end
// marker.
inline constexpr uint64_t ExpansionLimit(uint64_t payloadBytes) { return 8 * payloadBytes + 17; }

// Encodes n input bytes into output, which must hold CompressBound(n) bytes; returns the number
// of bytes written.
std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output);

// Decodes the bit stream in memory into output until n bytes are produced or an end marker is
// read; returns the number produced. Past the end of the input the stream reads as zero bits,
// which end it within one token.
std::size_t ExpandBuffer(const uint8_t* input, std::size_t inputSize, uint8_t* output,
                         std::size_t n);

}  // namespace zintaro
