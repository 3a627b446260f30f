// UpsamplingK1: enlarges a one-bit-per-pixel raster plane by integer factors.
#ifndef QW_FOUNDATION_UPSAMPLINGK1_H
#define QW_FOUNDATION_UPSAMPLINGK1_H

extern "C" {

// Every source pixel becomes a horizontalFactor x verticalFactor block of output pixels.
// Pixels are bits, the first pixel of a byte in bit 7. horizontalFactor is 1, 2 or 4;
// verticalFactor at least 1. rowFlags (optional) holds one byte per source row; 0xFF marks a
// blank row, written as zeros without being read. Output rows are outputRowBytes long and
// must fit: sourceRowBytes <= outputRowBytes <= (horizontalFactor * width + 7) / 8.
// Answers 0, -1 when the row sizes do not fit, -2 for an unsupported factor; nothing is
// written on -1 or -2, and nothing past rows * verticalFactor * outputRowBytes bytes.
int UpsamplingK1(unsigned char* source, unsigned char* output, unsigned long sourceRowBytes,
                 unsigned long outputRowBytes, unsigned long width, unsigned long rows,
                 unsigned long horizontalFactor, unsigned long verticalFactor,
                 unsigned char* rowFlags);
}

#endif
