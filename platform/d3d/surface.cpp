// Surfaces of the 3D device: CPU pixels in the surface's format beside an OpenGL texture (and a
// framebuffer when drawn into), each side brought up to date only when the other is used.
#include "platform/d3d/internal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace d3d {

// Counts SurfaceUpload calls that got past the early return, one per call however many rectangles
// it sent; g_readBackCount below counts only read-backs that ran to the end.
uint32_t g_uploadCount = 0;
uint32_t g_readBackCount = 0;

namespace {
Rect Whole(const SurfaceState* s) { return Rect{0, 0, int32_t(s->desc.width), int32_t(s->desc.height)}; }

// Rectangles are half-open, so right and bottom are exclusive: an empty or inverted rectangle is
// refused, and {0, 0, width, height} is the largest accepted. On a 64x64 surface {60, 0, 65, 10}
// fails because 65 > 64.
bool ValidRect(const SurfaceState* s, const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= int32_t(s->desc.width) && r.bottom <= int32_t(s->desc.height);
}

// A buffer for pixels on their way between the two sides, kept between uses (GL runs on one thread).
std::vector<uint32_t>& Scratch(size_t n) {
    // A single static buffer serves every surface. It grows to the largest request and never
    // shrinks, so it may be longer than n and may hold words from an earlier use; callers write
    // the first n words before reading them.
    static std::vector<uint32_t> buf;
    if (buf.size() < n) buf.resize(n);
    return buf;
}

// The key range is inclusive at both ends and is tested against the raw stored pixel value, not
// the decoded colour; low == high keys exactly one value.
bool InKey(const SurfaceState* s, uint32_t raw) { return raw >= s->key.low && raw <= s->key.high; }

int ValidateDesc(const SurfaceDesc& d) {
    if (d.width == 0 || d.height == 0 || d.width > 16384 || d.height > 16384) return kErrInvalidParams;
    const PixelFormat& f = d.format;
    // Depth surfaces skip the colour checks below: they need only the z-buffer flag and exactly 16
    // bits.
    if (d.caps & kCapsZBuffer) return (f.flags & kPfZBuffer) && f.bitCount == 16 ? kOk : kErrUnsupported;
    if (!(f.flags & kPfRgb) || (f.flags & (kPfFourCC | kPfLuminance | kPfBumpDuDv | kPfAlphaOnly)))
        return kErrUnsupported;
    // Surfaces compute bytesPerPixel as bitCount / 8, so only 2- and 4-byte pixels ever reach
    // ReadRaw and WriteRaw.
    if (f.bitCount != 16 && f.bitCount != 32) return kErrUnsupported;
    // For example, 256x128 passes the power-of-two test, while 320x240 fails because 320 has more
    // than one bit set.
    if (d.caps & kCapsTexture) {
        // The device takes power-of-two textures within its size limits only.
        if (!std::has_single_bit(d.width) || !std::has_single_bit(d.height)) return kErrUnsupported;
        if (d.width > MaxTextureSize() || d.height > MaxTextureSize()) return kErrUnsupported;
    }
    if ((d.caps & kCapsRenderTarget) && (d.caps & kCapsSystemMemory)) return kErrUnsupported;
    return kOk;
}

Surface* Make(SurfaceState* s);
}  // namespace

struct SurfaceAccess {
    static Surface* New(SurfaceState* s) { return new Surface(s); }
    static void Delete(Surface* p) { delete p; }
};

namespace {
// Links the state and its wrapper both ways through owner, then registers the state before the
// wrapper is handed to the caller.
Surface* Make(SurfaceState* s) {
    Surface* p = SurfaceAccess::New(s);
    s->owner = p;
    RegisterSurface(s);
    return p;
}
}  // namespace

// The pixels are owned by the state, zero-filled and packed with no row padding: 100x50 at 16 bits
// gives bytesPerPixel 2, pitch 200 and 10000 bytes.
int Surface::Create(const SurfaceDesc& desc, Surface** out) {
    // out is cleared before the other checks, so every failing call leaves it null.
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (int r = ValidateDesc(desc); r != kOk) return r;
    auto* s = new SurfaceState;
    s->desc = desc;
    s->bytesPerPixel = desc.format.bitCount / 8;
    s->pitch = int32_t(desc.width * s->bytesPerPixel);
    s->own.assign(size_t(s->pitch) * desc.height, 0);
    s->pixels = s->own.data();
    s->dirty = Whole(s);
    *out = Make(s);
    return kOk;
}

// Wraps memory the caller supplies instead of allocating: own stays empty and pixels points at
// that memory, which therefore has to stay valid while the surface uses it.
int Surface::CreateOver(void* pixels, int32_t pitch, const SurfaceDesc& desc, Surface** out) {
    if (!out) return kErrInvalidParams;
    *out = nullptr;
    if (!pixels) return kErrInvalidParams;
    if (int r = ValidateDesc(desc); r != kOk) return r;
    // The pitch may include padding but may not be shorter than a row: 100 pixels at 32 bits need
    // a pitch of at least 400.
    if (pitch < int32_t(desc.width * (desc.format.bitCount / 8))) return kErrInvalidParams;
    auto* s = new SurfaceState;
    s->desc = desc;
    s->bytesPerPixel = desc.format.bitCount / 8;
    s->pitch = pitch;
    s->pixels = static_cast<uint8_t*>(pixels);
    s->dirty = Whole(s);
    *out = Make(s);
    return kOk;
}

// GL objects can be deleted only while a context is current. If MakeCurrent fails they are not
// deleted, but the state is still unregistered and freed. The framebuffer goes before the objects
// attached to it.
Surface::~Surface() {
    SurfaceState* s = state_;
    if (s->tex || s->fbo || s->depth) {
        if (MakeCurrent()) {
            if (s->fbo) gl::f.DeleteFramebuffers(1, &s->fbo);
            if (s->depth) gl::f.DeleteRenderbuffers(1, &s->depth);
            if (s->tex) gl::f.DeleteTextures(1, &s->tex);
        }
    }
    UnregisterSurface(s);
    delete s;
}

void Surface::AddRef() { ++state_->refs; }

// When the count reaches 0 the wrapper is deleted through SurfaceAccess, and its destructor frees
// the state. The count is returned after the decrement.
uint32_t Surface::Release() {
    const uint32_t left = --state_->refs;
    if (left == 0) SurfaceAccess::Delete(this);
    return left;
}

uint32_t Surface::Width() const { return state_->desc.width; }
uint32_t Surface::Height() const { return state_->desc.height; }
const PixelFormat& Surface::Format() const { return state_->desc.format; }
uint32_t Surface::Caps() const { return state_->desc.caps; }

// Validates the rectangle, refuses a second lock, flushes queued draws and brings the CPU copy up
// to date. It then returns the address of the rectangle's top-left with the full surface pitch:
// for {10, 5, ...} at 32 bits and pitch 256, bits = pixels + 5*256 + 10*4 = pixels + 1320.
int Surface::Lock(const Rect* rect, LockedRect* out, uint32_t flags) {
    SurfaceState* s = state_;
    if (!out) return kErrInvalidParams;
    const Rect r = rect ? *rect : Whole(s);
    if (!ValidRect(s, r)) return kErrInvalidParams;
    if (s->locked) return kErrSurfaceBusy;
    // Draws still queued may read or write these pixels; a write-only lock still sees them.
    FlushAllDevices();
    if (s->gpuNewer) SurfaceReadBack(s);
    s->locked = true;
    // Only a lock that may write marks its rectangle dirty at Unlock; a read-only lock leaves the
    // texture as it is.
    s->lockWrites = !(flags & kLockReadOnly);
    s->lockRect = r;
    out->bits = s->pixels + size_t(r.top) * s->pitch + size_t(r.left) * s->bytesPerPixel;
    out->pitch = s->pitch;
    return kOk;
}

int Surface::Unlock() {
    SurfaceState* s = state_;
    if (!s->locked) return kErrNotLocked;
    s->locked = false;
    if (s->lockWrites) SurfaceNoteDirty(s, s->lockRect);
    return kOk;
}

// Only source keys are kept. A null key removes the key.
int Surface::SetColorKey(uint32_t flags, const ColorKey* key) {
    SurfaceState* s = state_;
    if (!(flags & kColorKeySrcBlt)) return kErrUnsupported;
    if (key && key->high < key->low) return kErrInvalidParams;
    FlushAllDevices();
    // changed is true when a key is added or removed, or when its range differs from the stored
    // one.
    const bool changed = (key != nullptr) != s->hasKey || (key && (key->low != s->key.low || key->high != s->key.high));
    s->hasKey = key != nullptr;
    s->key = key ? *key : ColorKey{};
    // Formats without alpha carry the key as alpha 0 in the texture: upload again.
    if (changed && s->desc.format.aMask == 0 && s->gpuValid) {
        // The whole surface is sent again, so the CPU copy must first take in anything drawn on
        // the GPU, or those pixels would be overwritten in the texture.
        if (s->gpuNewer) SurfaceReadBack(s);
        SurfaceNoteDirty(s, Whole(s));
    }
    return kOk;
}

int Surface::GetColorKey(uint32_t flags, ColorKey* key) const {
    if (!key || !(flags & kColorKeySrcBlt)) return kErrInvalidParams;
    if (!state_->hasKey) return kErrUnsupported;
    *key = state_->key;
    return kOk;
}

// color is a raw value in the surface's own format, written with WriteRaw at bytesPerPixel bytes
// and not converted.
int Surface::BltColorFill(const Rect* rect, uint32_t color) {
    SurfaceState* s = state_;
    const Rect r = rect ? *rect : Whole(s);
    if (!ValidRect(s, r)) return kErrInvalidParams;
    if (s->locked) return kErrSurfaceBusy;
    FlushAllDevices();
    // The read-back keeps GPU-drawn pixels outside r. After it the whole CPU copy is current, so
    // only r needs to be marked dirty.
    if (s->gpuNewer) SurfaceReadBack(s);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = s->pixels + size_t(y) * s->pitch + size_t(r.left) * s->bytesPerPixel;
        for (int32_t x = r.left; x < r.right; ++x, p += s->bytesPerPixel) WriteRaw(p, s->bytesPerPixel, color);
    }
    SurfaceNoteDirty(s, r);
    return kOk;
}

// The fill happens only in the GPU depth buffer, since depth has no CPU copy. The low 16 bits are
// scaled to [0, 1], so 0xFFFF clears to 1.0 and 0x8000 to 32768/65535. The framebuffer stays bound
// and the scissor test stays enabled when this returns.
int Surface::BltDepthFill(const Rect* rect, uint32_t depth) {
    SurfaceState* s = state_;
    const Rect r = rect ? *rect : Whole(s);
    if (!ValidRect(s, r)) return kErrInvalidParams;
    if (!s->depth) return kOk;  // no depth buffer yet: it starts cleared when made
    FlushAllDevices();
    if (!MakeCurrent()) return kErrNotReady;
    gl::f.BindFramebuffer(GL_FRAMEBUFFER, s->fbo);
    gl::f.Enable(GL_SCISSOR_TEST);
    gl::f.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    gl::f.DepthMask(GL_TRUE);
    gl::f.ClearDepth(double(depth & 0xFFFF) / 65535.0);
    gl::f.Clear(GL_DEPTH_BUFFER_BIT);
    return kOk;
}

// Copies the rectangle at the same size to (x, y) without clipping, so the whole target rectangle
// must lie inside this surface: source {0, 0, 32, 16} copied to (100, 50) gives dr {100, 50, 132,
// 66}.
int Surface::BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
    SurfaceState* d = state_;
    if (!src) return kErrInvalidParams;
    SurfaceState* s = src->state_;
    const Rect r = srcRect ? *srcRect : Whole(s);
    if (!ValidRect(s, r)) return kErrInvalidParams;
    const Rect dr{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    if (!ValidRect(d, dr)) return kErrInvalidParams;
    if (d->locked || s->locked) return kErrSurfaceBusy;
    const bool useKey = (flags & kBltFastSrcColorKey) && s->hasKey;
    FlushAllDevices();
    // Both sides are read back: the source so that it copies current pixels, and the target so
    // that pixels around dr keep what the GPU drew.
    if (s->gpuNewer) SurfaceReadBack(s);
    if (d->gpuNewer) SurfaceReadBack(d);

    const uint32_t w = uint32_t(r.right - r.left);
    // Rows in the same format are copied raw. Otherwise DecodeRow turns a row into 32-bit words,
    // and each pixel that is kept is encoded into the target's format.
    const bool same = s->desc.format == d->desc.format;
    std::vector<uint32_t> row(w);
    std::vector<uint8_t> raw(size_t(w) * s->bytesPerPixel);
    // Rows go through a copy, so a surface may copy onto itself: top-down or bottom-up as needed.
    const bool up = s == d && dr.top > r.top;
    // up is set when a surface copies onto itself downward. The rows then go bottom-first, so no
    // source row is overwritten before it is read: with 10 rows, k runs 9, 8, ..., 0.
    for (int32_t i = 0; i < r.bottom - r.top; ++i) {
        const int32_t k = up ? (r.bottom - r.top - 1 - i) : i;
        const uint8_t* sp = s->pixels + size_t(r.top + k) * s->pitch + size_t(r.left) * s->bytesPerPixel;
        uint8_t* dp = d->pixels + size_t(dr.top + k) * d->pitch + size_t(dr.left) * d->bytesPerPixel;
        std::memcpy(raw.data(), sp, raw.size());
        if (same && !useKey) {
            std::memcpy(dp, raw.data(), raw.size());
            continue;
        }
        DecodeRow(s->desc.format, raw.data(), row.data(), w);
        for (uint32_t j = 0; j < w; ++j) {
            // The key is compared with the raw source value. When the formats match, that same raw
            // value is written, so the bits stay exact.
            const uint32_t sv = ReadRaw(raw.data() + j * s->bytesPerPixel, s->bytesPerPixel);
            if (useKey && InKey(s, sv)) continue;
            uint8_t* p = dp + j * d->bytesPerPixel;
            if (same) WriteRaw(p, d->bytesPerPixel, sv);
            else EncodeRow(d->desc.format, &row[j], p, 1);
        }
    }
    SurfaceNoteDirty(d, dr);
    return kOk;
}

// There are no device contexts: dc is set to null and the call always fails.
int Surface::GetDC(void** dc) {
    if (dc) *dc = nullptr;
    return kErrUnsupported;
}

// Marks r dirty after the owner wrote the pixels directly. If the GPU side is newer, r is saved,
// the read-back overwrites the whole CPU copy, and r is then restored, so the owner's write and
// the GPU pixels elsewhere are both kept.
int Surface::NoteCpuWrite(const Rect* rect) {
    SurfaceState* s = state_;
    const Rect r = rect ? *rect : Whole(s);
    if (!ValidRect(s, r)) return kErrInvalidParams;
    if (s->gpuNewer) {
        // The owner wrote without syncing first: keep its rectangle, take the GPU pixels elsewhere.
        std::vector<uint8_t> keep(size_t(r.right - r.left) * s->bytesPerPixel * size_t(r.bottom - r.top));
        // keep holds the rectangle packed row after row with no padding, rowBytes apart.
        const size_t rowBytes = size_t(r.right - r.left) * s->bytesPerPixel;
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(&keep[size_t(y - r.top) * rowBytes], s->pixels + size_t(y) * s->pitch + r.left * s->bytesPerPixel, rowBytes);
        FlushAllDevices();
        SurfaceReadBack(s);
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(s->pixels + size_t(y) * s->pitch + r.left * s->bytesPerPixel, &keep[size_t(y - r.top) * rowBytes], rowBytes);
    }
    SurfaceNoteDirty(s, r);
    return kOk;
}

int Surface::SyncToCpu() {
    FlushAllDevices();
    if (state_->gpuNewer) return SurfaceReadBack(state_);
    return kOk;
}

// Keeps a bounding rectangle plus up to kDirtyParts separate rectangles, and both restart at r
// when the surface was clean. For example, {0,0,10,10} and then {50,50,60,60} give dirty
// {0,0,60,60} and two parts.
void SurfaceNoteDirty(SurfaceState* s, const Rect& r) {
    if (!s->cpuDirty) {
        s->dirty = r;
        s->dirtyParts[0] = r;
        s->dirtyPartCount = 1;
        s->cpuDirty = true;
        return;
    }
    s->dirty.left = std::min(s->dirty.left, r.left);
    s->dirty.top = std::min(s->dirty.top, r.top);
    s->dirty.right = std::max(s->dirty.right, r.right);
    s->dirty.bottom = std::max(s->dirty.bottom, r.bottom);
    // On overflow the count drops to 0 and stays there until the next upload, because of the > 0
    // test. Later rectangles only grow the bounding rectangle, and the upload then sends that one
    // rectangle.
    if (s->dirtyPartCount > 0 && s->dirtyPartCount < SurfaceState::kDirtyParts)
        s->dirtyParts[s->dirtyPartCount++] = r;
    else
        s->dirtyPartCount = 0;
}

namespace {
void UploadRect(SurfaceState* s, const Rect& r);
}  // namespace

// Creates the texture on first use, then sends CPU pixels when the texture was never filled or the
// CPU side is dirty. It does not call MakeCurrent itself.
int SurfaceUpload(SurfaceState* s) {
    if (!s->tex) {
        gl::f.GenTextures(1, &s->tex);
        gl::f.BindTexture(GL_TEXTURE_2D, s->tex);
        // A single mip level makes the texture complete without mipmaps.
        gl::f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Unsized, so that GL may keep the texels as BGRA words and uploads and reads are copies;
        // sized when that would give less than 8 bits a channel.
        for (GLint internal : {GL_RGBA, GL_RGBA8}) {
            gl::f.TexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(s->desc.width), GLsizei(s->desc.height), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            GLint bits[4] = {};
            const GLenum sizes[4] = {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE};
            for (int i = 0; i < 4; ++i) gl::f.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, sizes[i], &bits[i]);
            // The loop stops at the first internal format that gives 8 bits per channel. If
            // GL_RGBA8 also falls short, the texture is kept anyway, because it is the last one
            // tried.
            if (bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8) break;
        }
        // New storage has undefined contents, so the next step uploads the whole surface.
        s->gpuValid = false;
    }
    if (s->gpuValid && !s->cpuDirty) return kOk;
    // Sends the separate parts when the texture is filled and the part list has not overflowed.
    // Otherwise it sends the bounding dirty rectangle, or the whole surface for a texture never
    // filled.
    const bool parts = s->gpuValid && s->dirtyPartCount > 0;
    const int count = parts ? s->dirtyPartCount : 1;
    for (int i = 0; i < count; ++i) UploadRect(s, parts ? s->dirtyParts[i] : s->gpuValid ? s->dirty : Whole(s));
    // keyMarked records whether the texture's alpha now carries the colour key.
    s->keyMarked = s->hasKey && s->desc.format.aMask == 0;
    s->gpuValid = true;
    s->cpuDirty = false;
    s->dirtyPartCount = 0;
    ++g_uploadCount;
    return kOk;
}

namespace {

// Sends one rectangle of the CPU pixels to the texture (bound here).
void UploadRect(SurfaceState* s, const Rect& r) {
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    // The key is put into alpha only for formats without an alpha mask, because a real alpha
    // channel must not be overwritten.
    const bool mark = s->hasKey && s->desc.format.aMask == 0;
    gl::f.BindTexture(GL_TEXTURE_2D, s->tex);
    gl::f.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The direct path needs a word format, no key marking and a pitch divisible by 4, because the
    // row length is given in pixels: a pitch of 1024 gives 256.
    if (IsWordFormat(s->desc.format) && !mark && s->pitch % 4 == 0) {
        // The GL layout already: the words go up as they are, a spare top byte as the alpha, which
        // no draw changes (the alpha of a target without alpha is masked) and a read-back restores.
        gl::f.PixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / 4);
        gl::f.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, GLsizei(w), GLsizei(h), GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, s->pixels + size_t(r.top) * s->pitch + size_t(r.left) * 4);
        // Reset so that later uploads elsewhere do not inherit this row length.
        gl::f.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Only a full-surface direct upload sets alphaHoldsSpare, since only then does every
        // texel's alpha hold the spare byte. A partial direct upload leaves the flag as it was.
        if (r.left == 0 && r.top == 0 && w == s->desc.width && h == s->desc.height) s->alphaHoldsSpare = true;
    } else {
        // Converted path: rows are decoded into the shared scratch buffer, packed w words per row.
        std::vector<uint32_t>& buf = Scratch(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* src = s->pixels + size_t(r.top + y) * s->pitch + size_t(r.left) * s->bytesPerPixel;
            uint32_t* dst = &buf[size_t(y) * w];
            DecodeRow(s->desc.format, src, dst, w);
            if (mark)
                for (uint32_t x = 0; x < w; ++x)
                    if (InKey(s, ReadRaw(src + x * s->bytesPerPixel, s->bytesPerPixel))) dst[x] &= 0x00FFFFFFu;
        }
        gl::f.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, GLsizei(w), GLsizei(h), GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, buf.data());
        s->alphaHoldsSpare = false;
    }
}

}  // namespace

// The upload comes first so that the texture exists and holds the current CPU pixels before it is
// attached. An incomplete framebuffer is deleted and reset to 0, so a later call tries again.
int SurfaceEnsureFbo(SurfaceState* s) {
    if (int r = SurfaceUpload(s); r != kOk) return r;
    if (!s->fbo) {
        gl::f.GenFramebuffers(1, &s->fbo);
        gl::f.BindFramebuffer(GL_FRAMEBUFFER, s->fbo);
        gl::f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->tex, 0);
        if (gl::f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl::f.BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl::f.DeleteFramebuffers(1, &s->fbo);
            s->fbo = 0;
            return kErrGl;
        }
    }
    return kOk;
}

// The 16-bit depth renderbuffer is made once and cleared to 1.0 when made, which is why
// BltDepthFill can skip a surface without one. The scissor test is disabled so that the clear
// covers every pixel.
int SurfaceEnsureDepth(SurfaceState* s) {
    if (int r = SurfaceEnsureFbo(s); r != kOk) return r;
    if (s->depth) return kOk;
    gl::f.GenRenderbuffers(1, &s->depth);
    gl::f.BindRenderbuffer(GL_RENDERBUFFER, s->depth);
    gl::f.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, GLsizei(s->desc.width), GLsizei(s->desc.height));
    gl::f.BindFramebuffer(GL_FRAMEBUFFER, s->fbo);
    gl::f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depth);
    gl::f.Disable(GL_SCISSOR_TEST);
    gl::f.DepthMask(GL_TRUE);
    gl::f.ClearDepth(1.0);
    gl::f.Clear(GL_DEPTH_BUFFER_BIT);
    return kOk;
}

int SurfaceReadBack(SurfaceState* s) {
    if (!s->gpuNewer) return kOk;
    // Without a framebuffer or a context, gpuNewer stays set, so a later call can try again.
    if (!s->fbo || !MakeCurrent()) return kErrNotReady;
    const uint32_t w = s->desc.width, h = s->desc.height;
    gl::f.BindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    gl::f.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::f.PixelStorei(GL_PACK_ALIGNMENT, 4);
    const PixelFormat& f = s->desc.format;
    // Reads straight into the pixels only when the texture's alpha holds the real alpha or the
    // spare byte, so writing it back does not change that byte; the pitch must also divide by 4.
    // Otherwise the words are read into scratch and encoded row by row.
    if (IsWordFormat(f) && (f.aMask != 0 || s->alphaHoldsSpare) && s->pitch % 4 == 0) {
        gl::f.PixelStorei(GL_PACK_ROW_LENGTH, s->pitch / 4);
        gl::f.ReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, s->pixels);
        gl::f.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        std::vector<uint32_t>& buf = Scratch(size_t(w) * h);
        gl::f.ReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buf.data());
        for (uint32_t y = 0; y < h; ++y) EncodeRow(f, &buf[size_t(y) * w], s->pixels + size_t(y) * s->pitch, w);
    }
    gl::f.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Cleared only after a read-back that went through.
    s->gpuNewer = false;
    ++g_readBackCount;
    return kOk;
}

// Called once the texture has been drawn into, so the next Lock, fill or blit reads it back.
// keyMarked is cleared because the texels are no longer only what was uploaded.
void SurfaceMarkDrawn(SurfaceState* s) {
    s->gpuNewer = true;
    s->keyMarked = false;
}

}  // namespace d3d
