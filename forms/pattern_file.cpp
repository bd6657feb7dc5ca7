// pattern_file.cpp -- completes a pattern file in place.
//
// The host keeps a file of the pattern header and the element records; the
// completion reads them, rebuilds the stitch table and tags from the records
// and writes header, records, tags and stitch records back over the file.
//
// Invariant: the file is never left half-written.  Before the first write
// the bytes the image will cover are read into a fixed save area; when a
// write comes up short they are written back and a file that grew is cut
// back to its old length.  Every path after a successful open closes the
// file.
#include "forms/pattern_file.h"

#include "forms/file_io.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "frame/status.h"

// The file's bytes from offset 0 up to the image's length, as they were
// before the first write.
static uint8_t file_save_area[PATTERN_IMAGE_MAX_BYTES];

struct saved_head {
    int32_t bytes;      // bytes saved from offset 0
    bool file_shorter;  // the file ended before the image's length: its length was `bytes`
};

static bool read_all(file_handle f, void* buf, int32_t n) { return n == 0 || file_io().read(f, buf, n) == n; }

static bool write_all(file_handle f, const void* buf, int32_t n) {
    return n == 0 || file_io().write(f, buf, n) == n;
}

// Header and element records from the file, then the rebuild.  0, or the
// result code; the element buffer holds what was read.
static int16_t load_from_file(file_handle f) {
    if (!read_all(f, pattern_header, PATTERN_HEADER_BYTES)) return API_FILE_READ;
    const uint16_t element_bytes = load_u16(pattern_header + HDR_ELEMENT_BYTES);
    const int16_t count = (int16_t)(element_bytes / 8);
    pw_set(PW_ELEMENT_COUNT, (uint16_t)count);
    if (count == 0) return API_FILE_EMPTY;
    // More records than the host's buffer holds are refused before any is read.
    if (count > LIM_ELEMENTS) return API_FILE_READ;
    if (!read_all(f, host_elements, element_bytes)) return API_FILE_READ;
    int16_t r = api_load_elements(count);
    if (r != 0) return err_map(r);
    hdr_mark_converted();
    return 0;
}

// Reads the file's first `image_bytes` bytes into the save area.  A read
// that stops short must be at the end of the file, which one more read
// confirms.  false on a read error.
static bool save_file_head(file_handle f, int32_t image_bytes, saved_head* saved) {
    if (file_io().rewind(f) != 0) return false;
    int32_t got = file_io().read(f, file_save_area, image_bytes);
    if (got < 0 || got > image_bytes) return false;
    saved->bytes = got;
    saved->file_shorter = got < image_bytes;
    if (saved->file_shorter) {
        uint8_t probe;
        if (file_io().read(f, &probe, 1) != 0) return false;
    }
    return true;
}

// Writes the saved bytes back and cuts a grown file back to its length.
// Nothing more can be done when this fails in turn.
static void put_back(file_handle f, const saved_head& saved) {
    if (file_io().rewind(f) == 0) write_all(f, file_save_area, saved.bytes);
    if (saved.file_shorter) file_io().cut(f, saved.bytes);
}

static bool write_image(file_handle f, int16_t elements, int16_t stitches) {
    return write_all(f, pattern_header, PATTERN_HEADER_BYTES) && write_all(f, host_elements, (int32_t)elements * 8) &&
           write_all(f, host_tags, (int32_t)stitches * 2) && write_all(f, host_stitches, (int32_t)stitches * 6);
}

static int16_t write_completion(file_handle f) {
    const int16_t elements = pw_i(PW_ELEMENT_COUNT);
    const int16_t stitches = image_stitch_count;
    const int32_t image_bytes = PATTERN_HEADER_BYTES + (int32_t)elements * 8 + (int32_t)stitches * 8;
    saved_head saved{};
    if (!save_file_head(f, image_bytes, &saved)) return API_FILE_READ;
    if (file_io().rewind(f) != 0) return API_FILE_WRITE;
    if (!write_image(f, elements, stitches)) {
        put_back(f, saved);
        return API_FILE_WRITE;
    }
    return 0;
}

static int16_t complete_open_file(file_handle f) {
    if (file_io().unbuffer(f) != 0) return API_FILE_OPEN;
    int16_t r = load_from_file(f);
    return r != 0 ? r : write_completion(f);
}

extern "C" int16_t VRN_CALL fGet_Adat(void* stitches, void* tags, void* elements, void* points, void* params,
                                      const char* path) {
    // No file is touched without all five buffers.
    if (!stitches || !tags || !elements || !points || !params) return API_FAILED;
    // The entry only sets the call up: the records are replaced from the file,
    // so its result does not matter.
    (void)api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
    if (path == nullptr) return API_FILE_OPEN;
    file_handle f = file_io().open(path);
    if (f == nullptr) return API_FILE_OPEN;
    int16_t r = complete_open_file(f);
    // Unbuffered, the close has nothing left to write; its outcome changes nothing.
    file_io().close(f);
    return r;
}
