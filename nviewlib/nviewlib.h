/* The C ABI of NVIEWLIB.DLL. Paths are zero-terminated, in the file system's
   encoding (UTF-8 here). No function lets an exception or a signal escape.

   State. The library keeps a copy of the picture of the latest successful
   NViewLibLoad (the caller owns, and may free, the handle it was given); a
   save encodes that copy. A load that fails changes nothing: the previous
   picture can still be saved and any remembered metadata stays. This state,
   remembered metadata included, is kept per calling thread: a save encodes
   the latest load of the same thread, and threads may load and save at the
   same time without disturbing one another.
   Load_JPG and Load_GIF neither read nor change this state.

   Metadata (the meaning of the flag). A successful load with flag 1 of a
   JPEG file remembers everything in it but its main picture's coding: every
   APPn and COM segment in file order (JFIF, EXIF, ICC profile chunks, XMP,
   Photoshop IPTC, MPF, comments, ...) and the bytes after the main
   picture's EOI (the further pictures of a multi-picture file), keyed by
   the path string as given; for a file that is not a JPEG it remembers that
   there is none. A successful load with flag 0 of that same path forgets
   them; one of another path keeps them. A save to exactly the remembered
   path writes them back: the segments right after SOI in their order and no
   JFIF or Adobe header of the library's own (an Adobe segment names the
   YCbCr transform), the remembered bytes after the new EOI, and an MPF index
   corrected to the new main picture's length. So the applier's sequence
   "target with flag 1, working file with flag 0, save to the target" loses
   nothing of the target but the old picture. Any flag other than 1 counts
   as 0.

   Errors. Every call that fails leaves a reason, kept per calling thread
   until that thread's next call into the library: NViewLibLastError. The
   six calls above keep their own return values; the extensions return a
   pointer (NULL on failure) or 0 on success and -1 on failure.

   Formats are told by content, never by the file name. Pictures above 65535
   pixels on a side or 2^28 pixels in all, and truncated or malformed files,
   give NULL. A JPEG whose entropy data is complete but whose EOI marker is
   missing still decodes; a "corrupt data" warning from libjpeg is a failure.
   EXIF orientation is not applied. */
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The picture handed across the ABI, and the type the programs draw on. */
typedef struct NvBitmap {
    int32_t   width;    /* pixels, > 0 */
    int32_t   height;   /* pixels, > 0 */
    uint32_t *pixels;   /* width*height values 0x00RRGGBB, rows top to bottom, no padding */
} NvBitmap;

/* One block from malloc() holding the struct and its pixels: whoever owns the
   handle releases it with free(). */
typedef NvBitmap *HBITMAP;

#if defined(NVIEWLIB_BUILD)
#define NVIEWLIB_API __attribute__((visibility("default")))
#else
#define NVIEWLIB_API
#endif

/* Decodes the file (JPEG, BMP, PNG or GIF, told by content) into a new
   handle of 0x00RRGGBB pixels, transparent parts over white. NULL when it
   does not decode. flag: see "Metadata" above. */
NVIEWLIB_API HBITMAP NViewLibLoad(const char *path, int32_t flag);
/* Writes the picture of the latest successful NViewLibLoad as a baseline JPEG:
   quality clamped to 1..100, 4:4:4 chroma from 90 up and 4:2:0 below,
   the standard Huffman tables (those of the JPEG standard's annex K). The file is written beside path under a unique
   name, flushed to disk and renamed over path: a failure (no folder, disk
   full, file-size limit, ...) leaves any old file untouched and no temporary
   file. 1 written, 0 failed or nothing loaded yet. */
NVIEWLIB_API int32_t NViewLibSaveAsJPG(int32_t quality, const char *path);
/* Accepted and ignored: the library shows no texts (the reasons of
   NViewLibLastError are English whatever the language). */
NVIEWLIB_API void NViewLibSetLanguage(int32_t language);
NVIEWLIB_API void NViewLibSetCustomLang(const char *path);
/* Decode a JPEG file (Load_JPG) or the first frame of a GIF file (Load_GIF)
   only; NULL for any other content. */
NVIEWLIB_API HBITMAP Load_JPG(const char *path);
NVIEWLIB_API HBITMAP Load_GIF(const char *path);

/* The reason the latest failed call of this thread failed, in English
   (UTF-8), or "" when it succeeded; the pointer stays valid until the
   thread's next call into the library. When kind is not NULL it receives
   one of the NVIEWLIB_ERROR_* values below. */
#define NVIEWLIB_ERROR_NONE 0
/* The call does not handle this file (another format under a JPEG's name, a
   CMYK file for the lossless patch, ...); nothing was changed, and another
   call may handle it. */
#define NVIEWLIB_ERROR_UNSUPPORTED 1
/* The file cannot be read as a picture: missing, unreadable, damaged, or
   larger than the library reads. Nothing was changed. */
#define NVIEWLIB_ERROR_UNREADABLE 2
/* The new file could not be written or put in place; the old one is as it
   was. */
#define NVIEWLIB_ERROR_WRITE 3
/* A null pointer, a negative count, an empty block, nothing loaded. */
#define NVIEWLIB_ERROR_ARGUMENT 4
#define NVIEWLIB_ERROR_MEMORY 5
NVIEWLIB_API const char *NViewLibLastError(int32_t *kind);

/* Extensions. Programs that know only the six names above never call these,
   and nothing the six do depends on them; our own programs use them to keep
   full-size pictures off the disk and out of fresh memory.

   NViewLibLoadRetained: loads path exactly as NViewLibLoad does (formats,
   flag and metadata rules, failure changes nothing), but hands out no new
   handle: it returns the library's own copy of the picture, the one the
   next NViewLibSaveAsJPG of this thread writes. The caller may change its
   pixels (never its fields) until the next load of the same thread, and the
   save writes the picture as changed. Its memory is reused from load to
   load. NULL when the file does not decode.

   NViewLibLoadMemory: decodes size bytes at bytes (a whole file of any
   supported format, told by content) into a new handle, released with
   free(). Like Load_JPG it neither reads nor changes the library's state.
   NULL for a null pointer, a negative size or anything that does not
   decode. */
NVIEWLIB_API NvBitmap *NViewLibLoadRetained(const char *path, int32_t flag);
NVIEWLIB_API HBITMAP NViewLibLoadMemory(const void *bytes, int64_t size);

/* Extensions for lossless patching (header line 3 "lossless").

   NViewLibJpegSize: the width and height in the header of the JPEG file at
   path, without decoding it. 0, or -1 when it has none.

   NViewLibPatchLossless: puts each block, its top-left corner at (x, y), into
   the JPEG file at path in the DCT domain, in order: only the 8 x 8 blocks of
   the MCU-aligned box around each block are re-encoded (with the file's own
   quantisation tables and sampling); every other block keeps its
   coefficients bit for bit. The file keeps exactly its own APPn and COM
   segments, in their order, and the bytes after its EOI; an MPF index is
   corrected where the main picture's length changed. Progressive stays
   progressive, the restart interval is kept. The file is replaced
   atomically (see flags below). 0 patched; -1 failed and the file is
   unchanged: NViewLibLastError's kind is NVIEWLIB_ERROR_UNSUPPORTED when
   the file cannot be patched so (CMYK or YCCK, arithmetic coding, not
   readable as coefficients, coefficients too large for the memory the
   lossless patches of a process share, 1 GiB) and the re-encode may do it.
   Pictures over the decoder's limits are refused before anything sized by
   them is allocated. Neither reads nor changes the state of the six. */
typedef struct NvPatch {
    int32_t x;
    int32_t y;
    const NvBitmap *block;
} NvPatch;
/* flags of the two patch calls: 0, or NVIEWLIB_UNFLUSHED to have the new
   file renamed over path without waiting for the disk first; the caller
   then flushes it (fsync) before anything relies on it being there. */
#define NVIEWLIB_UNFLUSHED 1
NVIEWLIB_API int32_t NViewLibJpegSize(const char *path, int32_t *width, int32_t *height);
NVIEWLIB_API int32_t NViewLibPatchLossless(const char *path, const NvPatch *patches, int32_t count, int32_t flags);
/* Extension for the applier's default path.
   NViewLibPatchReencode: the JPEG file at path decoded, each block pasted on
   in order at (x, y) (parts outside the picture dropped), and saved over it
   at quality: the file NViewLibLoad(path, 1), the pastes onto that picture
   and NViewLibSaveAsJPG(quality, path) would write, byte for byte, without
   the whole picture ever being held (it passes through a few rows at a
   time). The file is replaced atomically (flags as for NViewLibPatchLossless).
   0 written; -1 failed and the file is unchanged (kind
   NVIEWLIB_ERROR_UNSUPPORTED: it is not a JPEG, which NViewLibLoadRetained
   and NViewLibSaveAsJPG may still patch). Neither reads nor changes the
   state of the six. */
NVIEWLIB_API int32_t NViewLibPatchReencode(const char *path, const NvPatch *patches, int32_t count,
                                           int32_t quality, int32_t flags);

/* Extensions for the authoring tool's change detection; a library without
   these two still serves the applier.
   Neither reads nor changes the state above, and both may be called from
   several threads at once.

   NViewLibDecode: decodes like NViewLibLoad (any format, told by content)
   into a new handle. NULL when it does not decode.

   NViewLibResaveLike: the picture as it looks after being saved as a JPEG
   the way the file at likePath was saved (that file's quantisation tables
   and chroma sampling) and decoded again. NULL when likePath is not a
   three-component YCbCr JPEG, picture is NULL or too large, or on failure.
   The caller owns the returned handle; picture is not changed. */
NVIEWLIB_API HBITMAP NViewLibDecode(const char *path);
NVIEWLIB_API HBITMAP NViewLibResaveLike(const char *likePath, const NvBitmap *picture);

/* NViewLibDecodeReusing: NViewLibDecode into the block of reuse when it
   holds enough pixels (its width x height), else into a new block. reuse
   (NULL, or a handle this library made) is taken over either way: it comes
   back as the result or it is freed, also when the file does not decode.
   A caller decoding picture after picture keeps the pages of one frame
   instead of having fresh ones mapped (and first touched) for each. Same
   threading as NViewLibDecode. */
NVIEWLIB_API HBITMAP NViewLibDecodeReusing(const char *path, HBITMAP reuse);

/* Extension for the authoring tool's review page.
   NViewLibEncodeMemory: picture as a JPEG file at quality (as
   NViewLibSaveAsJPG encodes, without metadata) in a new block of *size
   bytes, released with free(), at *bytes. 0 encoded; -1 failed, *bytes NULL.
   Neither reads nor changes the state above; several threads may call it
   at once. */
NVIEWLIB_API int32_t NViewLibEncodeMemory(const NvBitmap *picture, int32_t quality, void **bytes, int64_t *size);

typedef HBITMAP (*NViewLibLoadFn)(const char *, int32_t);
typedef int32_t (*NViewLibSaveAsJPGFn)(int32_t, const char *);
typedef void (*NViewLibSetLanguageFn)(int32_t);
typedef void (*NViewLibSetCustomLangFn)(const char *);
typedef HBITMAP (*LoadJPGFn)(const char *);
typedef HBITMAP (*LoadGIFFn)(const char *);
typedef NvBitmap *(*NViewLibLoadRetainedFn)(const char *, int32_t);
typedef HBITMAP (*NViewLibLoadMemoryFn)(const void *, int64_t);
typedef int32_t (*NViewLibJpegSizeFn)(const char *, int32_t *, int32_t *);
typedef int32_t (*NViewLibPatchLosslessFn)(const char *, const NvPatch *, int32_t, int32_t);
typedef int32_t (*NViewLibPatchReencodeFn)(const char *, const NvPatch *, int32_t, int32_t, int32_t);
typedef HBITMAP (*NViewLibDecodeFn)(const char *);
typedef HBITMAP (*NViewLibDecodeReusingFn)(const char *, HBITMAP);
typedef HBITMAP (*NViewLibResaveLikeFn)(const char *, const NvBitmap *);
typedef const char *(*NViewLibLastErrorFn)(int32_t *);
typedef int32_t (*NViewLibEncodeMemoryFn)(const NvBitmap *, int32_t, void **, int64_t *);

#ifdef __cplusplus
}
#endif
