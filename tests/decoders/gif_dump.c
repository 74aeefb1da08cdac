/* Reads a GIF with giflib (DGifSlurp) and writes its first image twice: as a binary PPM in the
 * colours of its colour map, and as a binary PGM of the raw colour indices. Prints one line,
 * "screen W H image LEFT TOP W H colours N images N", on standard output.
 * Usage: gif_dump IN.GIF OUT.ppm OUT.pgm
 * Exit status 1, with giflib's reason on standard error, when the file does not decode or an
 * index lies outside the colour map. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>

static int Fail(const char* path, const char* reason) {
  fprintf(stderr, "gif_dump: %s: %s\n", path, reason);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: gif_dump IN.GIF OUT.ppm OUT.pgm\n");
    return 2;
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == NULL) return Fail(argv[1], GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    const char* reason = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return Fail(argv[1], reason);
  }
  if (gif->ImageCount < 1) return Fail(argv[1], "no image");

  const SavedImage* image = &gif->SavedImages[0];
  const GifImageDesc* desc = &image->ImageDesc;
  const ColorMapObject* map = desc->ColorMap != NULL ? desc->ColorMap : gif->SColorMap;
  if (map == NULL) return Fail(argv[1], "no colour map");
  printf("screen %d %d image %d %d %d %d colours %d images %d\n", gif->SWidth, gif->SHeight,
         desc->Left, desc->Top, desc->Width, desc->Height, map->ColorCount, gif->ImageCount);

  FILE* rgb = fopen(argv[2], "wb");
  FILE* indices = fopen(argv[3], "wb");
  if (rgb == NULL || indices == NULL) return Fail(argv[2], "cannot create the output files");
  fprintf(rgb, "P6\n%d %d\n255\n", desc->Width, desc->Height);
  fprintf(indices, "P5\n%d %d\n255\n", desc->Width, desc->Height);
  const long count = (long)desc->Width * desc->Height;
  for (long i = 0; i < count; ++i) {
    const int index = image->RasterBits[i];
    if (index >= map->ColorCount) return Fail(argv[1], "pixel index beyond the colour map");
    const GifColorType colour = map->Colors[index];
    fputc(colour.Red, rgb);
    fputc(colour.Green, rgb);
    fputc(colour.Blue, rgb);
    fputc(index, indices);
  }
  const int written = fclose(rgb) == 0 && fclose(indices) == 0;
  DGifCloseFile(gif, &error);
  return written ? 0 : Fail(argv[2], "write failed");
}
