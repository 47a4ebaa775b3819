/*
 * Photo-like test pictures with the entropy of real photos, deterministic.
 *
 *   photogen WIDTH HEIGHT >picture.ppm
 *
 * Writes a binary PPM: smooth colour waves (sky, light, shading) plus
 * Gaussian noise of standard deviation 12 per channel from a fixed generator
 * state, which is what makes a quality-90 JPEG of it as large as a camera's
 * (a 12-megapixel one is 4 to 5 MB). bench/whole_process.sh compresses it
 * with cjpeg.
 *
 * Build: cc -O2 photogen.c -o photogen -lm
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state = 0x9E3779B97F4A7C15u;

static double uniform(void) {  /* xorshift64*: (0, 1) */
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return ((double)((state * 0x2545F4914F6CDD1Du) >> 11) + 0.5) / 9007199254740992.0;
}

static double gauss(void) {  /* Box-Muller, one value per call */
  return sqrt(-2.0 * log(uniform())) * cos(6.283185307179586 * uniform());
}

static unsigned char clip(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : (unsigned char)v; }

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: photogen WIDTH HEIGHT >picture.ppm\n");
    return 1;
  }
  const int w = atoi(argv[1]), h = atoi(argv[2]);
  if (w < 1 || h < 1 || w > 65535 || h > 65535) {
    fprintf(stderr, "photogen: bad size\n");
    return 1;
  }
  unsigned char *row = malloc((size_t)w * 3);
  if (!row) return 1;
  printf("P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const double r = 128 + 80 * sin(x / 97.0) + 30 * cos(y / 53.0);
      const double g = 128 + 70 * cos((x + y) / 151.0) + 20 * sin(y / 17.0);
      const double b = 128 + 60 * sin((x - y) / 211.0);
      row[x * 3] = clip(r + 12 * gauss());
      row[x * 3 + 1] = clip(g + 12 * gauss());
      row[x * 3 + 2] = clip(b + 12 * gauss());
    }
    if (fwrite(row, 3, (size_t)w, stdout) != (size_t)w) return 1;
  }
  free(row);
  return fflush(stdout) == 0 ? 0 : 1;
}
