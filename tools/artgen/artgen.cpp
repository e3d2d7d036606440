// artgen: draws every picture Corvane uses, from code alone.
// Everything is seeded by hand and no library randomness is used, so the same
// build always writes the same bytes and the assets can be regenerated at will.
//
//   artgen OUTDIR            writes the .bmp files into OUTDIR, the desktop icons into OUTDIR/icons
//   artgen --font PATH OUTDIR  uses another bold TrueType face for the lettering

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Draws the game's pictures procedurally and writes them as BMP and PNG files. Functions such as
// shuttleAt and rockAt give a premultiplied colour for one point, render averages such points into
// a Canvas, and flatten or keyed turns that into an 8-bit Image for writeBmp; icons go from Canvas
// to file with their alpha. Layers are stacked back to front with over. Random values come from
// position hashes or from an Rng with a fixed seed, so adding, removing or reordering draws from
// an Rng changes whatever is drawn from it afterwards.
constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- randomness

// splitmix64: tiny, fast and identical on every platform.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The largest result
    // is 16777215 / 16777216, so 1 is not reached.
    float uni() { return float(next() >> 40) * (1.0f / 16777216.0f); }
    float range(float a, float b) { return a + (b - a) * uni(); }
    // Both ends are included: irange(0, 4) takes the remainder by 5. b must not be below a, and a
    // range of one value still uses up a draw.
    int irange(int a, int b) { return a + int(next() % uint64_t(b - a + 1)); }
};

// Stateless, so a point gets the same value whatever order pixels are visited in. Negative
// coordinates are fine, since the cast to unsigned wraps by definition. Adding 1 to the seed lets
// seed 0 contribute too.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ (seed + 1u) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float lattice(int x, int y, uint32_t seed) { return float(hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// The edges may be given in falling order to get a falling curve: smoothstep(1.0, 0.55, q) is 0 at
// q = 1 and 1 at q = 0.55. Equal edges would divide by zero.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in [0,1). A positive period wraps the lattice so the result tiles.
float vnoise(float x, float y, uint32_t seed, int period = 0) {
    // floor rather than a plain cast, so that negative positions keep a fraction from 0 to 1:
    // -0.25 lies in cell -1 at 0.75, not in cell 0 at -0.25.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // This fade has zero slope and zero curvature at both ends, so neighbouring cells join without
    // creases. Creases would show in the rocks, whose lighting is taken from the slope of a height
    // built on this noise.
    tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
    ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
    auto at = [&](int i, int j) {
        int a = ix + i, b = iy + j;
        if (period > 0) {
            // The remainder keeps the sign of a negative number, hence the second step: with
            // period 4, -1 becomes -1 + 4 = 3, and 4 becomes 0, so the last cell meets the first.
            a = ((a % period) + period) % period;
            b = ((b % period) + period) % period;
        }
        return lattice(a, b, seed);
    };
    float v00 = at(0, 0), v10 = at(1, 0), v01 = at(0, 1), v11 = at(1, 1);
    float a = v00 + (v10 - v00) * tx, b = v01 + (v11 - v01) * tx;
    return a + (b - a) * ty;
}

// Sums octaves of doubling frequency and falling weight, then divides by the total weight so the
// range does not depend on gain or octaves. At least one octave is needed, or the division is 0 /
// 0. Each octave shifts the seed so that their patterns do not line up.
float fbm(float x, float y, uint32_t seed, int octaves, int period = 0, float gain = 0.5f) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoise(x, y, seed + uint32_t(o) * 1013u, period);
        norm += amp;
        x *= 2.0f;
        y *= 2.0f;
        // The period grows with the frequency to keep the same tile: 4 cells across the picture
        // become 8 in the next octave. A period of 0 stays 0, which means no wrapping.
        period *= 2;
        amp *= gain;
    }
    return sum / norm;
}

// ---------------------------------------------------------------- colour & canvas

struct Col {
    // Nominally 0 to 1, but sums of light may go above; to8 clamps them at output.
    float r = 0, g = 0, b = 0;
};
Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col operator-(Col a, Col b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Col operator*(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Col operator*(Col a, Col b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
// t is not clamped here, so a value outside 0 to 1 extrapolates past the two colours.
Col mix(Col a, Col b, float t) { return a + (b - a) * t; }
Col grey(float v) { return {v, v, v}; }

// Piecewise-linear colour ramp over sorted stops.
struct Stop {
    float t;
    Col c;
};
template <size_t N>
Col ramp(const std::array<Stop, N>& s, float t) {
    // Values outside the stops take the nearest end colour, so callers can add noise to t without
    // clamping it. In the loop, two stops at the same t cannot divide by zero, because the earlier
    // one has already caught that value.
    if (t <= s[0].t) return s[0].c;
    for (size_t i = 1; i < N; ++i)
        if (t <= s[i].t) return mix(s[i - 1].c, s[i].c, (t - s[i - 1].t) / (s[i].t - s[i - 1].t));
    return s[N - 1].c;
}

// Premultiplied RGBA.
struct Px {
    // Colour is stored already multiplied by alpha, and the default is fully transparent. Code
    // that needs the plain colour must divide by a, as the alpha writers do.
    float r = 0, g = 0, b = 0, a = 0;
};
Px premul(Col c, float a) { return {c.r * a, c.g * a, c.b * a, a}; }
// Puts s in front of d. Half-covering white over opaque black has k = 0.5 and gives 0.5 grey with
// alpha 1; a transparent s leaves d as it was.
void over(Px& d, const Px& s) {
    float k = 1.0f - s.a;
    d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
}

struct Canvas {
    int w, h;
    std::vector<Px> p;
    Canvas(int w_, int h_) : w(w_), h(h_), p(size_t(w_) * size_t(h_)) {}
    // Row 0 is the top row. There is no bounds check, so callers stay inside w and h.
    Px& at(int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)]; }
    const Px& at(int x, int y) const { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

// Shapes are drawn as point samples and box-filtered down: ss x ss samples per pixel.
template <class F>
Canvas render(int w, int h, int ss, F&& f) {
    // f runs w * h * ss * ss times, 3.24 million for a 600 x 600 picture at ss = 3. That is why
    // the larger scenes return early for points far from their subject.
    Canvas c(w, h);
    float inv = 1.0f / float(ss * ss);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px acc;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // Samples sit at the centres of the sub-cells: with ss = 4 they are at 0.125,
                    // 0.375, 0.625 and 0.875 of the pixel. Shape functions can therefore answer a
                    // hard yes or no and still get smooth edges.
                    Px s = f(float(x) + (float(sx) + 0.5f) / float(ss), float(y) + (float(sy) + 0.5f) / float(ss));
                    acc.r += s.r;
                    acc.g += s.g;
                    acc.b += s.b;
                    acc.a += s.a;
                }
            // Averaging premultiplied values lets transparent samples lower the coverage without
            // adding their black to the edge colour.
            c.at(x, y) = {acc.r * inv, acc.g * inv, acc.b * inv, acc.a * inv};
        }
    return c;
}

// Both canvases must have the same size, as pixels are matched by index alone.
void overCanvas(Canvas& dst, const Canvas& src) {
    for (size_t i = 0; i < dst.p.size(); ++i) over(dst.p[i], src.p[i]);
}

// ---------------------------------------------------------------- 8-bit output

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8&) const = default;
};

struct Image {
    int w, h;
    std::vector<Rgb8> p;
    Image(int w_, int h_, Rgb8 fill) : w(w_), h(h_), p(size_t(w_) * size_t(h_), fill) {}
    Rgb8& at(int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

// Rounds to the nearest step, then clamps, which also takes care of overbright or dithered values.
// The dither is in output steps, not in 0 to 1: v = 0.5 gives floor(128) = 128 without it.
uint8_t to8(float v, float dither = 0.0f) {
    return uint8_t(std::clamp(int(std::floor(v * 255.0f + 0.5f + dither)), 0, 255));
}

// Deterministic triangular dither so the dark gradients don't band.
float ditherAt(int x, int y) {
    // The sum of two independent values from 0 to 1, less 1, lies between -1 and 1 and is centred
    // on 0, so the average brightness does not shift.
    return (lattice(x, y, 901) + lattice(x, y, 902)) - 1.0f;
}

Image flatten(const Canvas& c, Col bg, bool dither) {
    Image im(c.w, c.h, {0, 0, 0});
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Px& s = c.at(x, y);
            // One dither value serves all three channels, so it varies the brightness and not the
            // hue.
            float k = 1.0f - s.a, d = dither ? ditherAt(x, y) : 0.0f;
            im.at(x, y) = {to8(s.r + bg.r * k, d), to8(s.g + bg.g * k, d), to8(s.b + bg.b * k, d)};
        }
    return im;
}

// The game skips every pixel equal to the key, so faint fringes become key and
// any real pixel that happens to round onto the key is nudged off it.
Image keyed(const Canvas& c, Rgb8 key, float minAlpha, Rgb8 nudge) {
    // Starts filled with the key, so the pixels skipped below are already see-through.
    Image im(c.w, c.h, key);
    Col k{key.r / 255.0f, key.g / 255.0f, key.b / 255.0f};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Px& s = c.at(x, y);
            if (s.a < minAlpha) continue;
            float t = 1.0f - s.a;
            // Partly covered pixels are blended towards the key colour, since the result has no
            // alpha to carry their softness.
            Rgb8 v{to8(s.r + k.r * t), to8(s.g + k.g * t), to8(s.b + k.b * t)};
            im.at(x, y) = v == key ? nudge : v;
        }
    return im;
}

// Little-endian, written over bytes that must already exist. The PNG helper putBE32 differs on
// both counts: it appends, with the high byte first.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Plain 24-bit BI_RGB, bottom-up, rows padded to 4 bytes: what SDL_LoadBMP reads.
bool writeBmp(const std::string& path, const Image& im) {
    // Rounds the row up to a multiple of four: 50 pixels take 150 bytes and become 152. The two
    // spare bytes stay zero from the vector's initial fill.
    const uint32_t row = (uint32_t(im.w) * 3u + 3u) & ~3u;
    const uint32_t data = row * uint32_t(im.h);
    // 54 is the 14-byte file header plus the 40-byte info header; the offsets below count from the
    // start of the file.
    std::vector<uint8_t> b(54 + data, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, 54 + data);
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(im.w));
    // A positive height tells readers that the bottom row comes first, which the loop below must
    // match.
    put32(b, 22, uint32_t(im.h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    put32(b, 30, 0);
    put32(b, 34, data);
    // Pixels per metre across and down, about 72 to the inch.
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    for (int r = 0; r < im.h; ++r) {
        size_t o = 54 + size_t(r) * row;
        const int y = im.h - 1 - r;
        for (int x = 0; x < im.w; ++x) {
            const Rgb8& p = im.p[size_t(y) * size_t(im.w) + size_t(x)];
            // Blue comes first in a 24-bit BMP, the reverse of the order in Rgb8.
            b[o++] = p.b;
            b[o++] = p.g;
            b[o++] = p.r;
        }
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // A stream that failed to open stays failed through the write, so this also reports a path
    // that cannot be created.
    return bool(f);
}

// The window's icon keeps its transparent corners: 32 bits a pixel with straight
// alpha, in a BITMAPV4HEADER whose masks say which byte is which.
bool writeBmpAlpha(const std::string& path, const Canvas& c) {
    constexpr uint32_t header = 14 + 108;
    // Four bytes a pixel always fill whole 4-byte groups, so the rows need no padding here.
    const uint32_t data = uint32_t(c.w) * uint32_t(c.h) * 4u;
    std::vector<uint8_t> b(header + data, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, header + data);
    put32(b, 10, header);
    put32(b, 14, 108);
    put32(b, 18, uint32_t(c.w));
    put32(b, 22, uint32_t(c.h));
    put16(b, 26, 1);
    put16(b, 28, 32);
    put32(b, 30, 3);  // BI_BITFIELDS
    put32(b, 34, data);
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    // Masks apply to the pixel read as a little-endian 32-bit number, so red at bits 16 to 23 is
    // byte 2. The loop below stores its bytes in that order, and the two must change together.
    put32(b, 54, 0x00FF0000u);  // red
    put32(b, 58, 0x0000FF00u);  // green
    put32(b, 62, 0x000000FFu);  // blue
    put32(b, 66, 0xFF000000u);  // alpha
    put32(b, 70, 0x73524742u);  // 'sRGB'
    size_t o = header;
    for (int r = 0; r < c.h; ++r) {
        const int y = c.h - 1 - r;
        for (int x = 0; x < c.w; ++x, o += 4) {
            const Px& s = c.at(x, y);
            const float a = std::clamp(s.a, 0.0f, 1.0f);
            b[o + 3] = to8(a);
            // Alpha that rounds to 0 leaves the whole pixel zero and avoids dividing by an alpha
            // of zero or nearly zero below.
            if (b[o + 3] == 0) continue;
            b[o + 0] = to8(s.b / a);
            b[o + 1] = to8(s.g / a);
            b[o + 2] = to8(s.r / a);
        }
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
}

// ---------------------------------------------------------------- geometry helpers

struct V2 {
    float x, y;
};

// Counts how many edges a ray towards +x crosses; an odd count means inside. An edge counts only
// if its ends lie on different sides of y, which treats a shared corner once and also rules out
// the division by zero a horizontal edge would cause. The last point joins back to the first.
bool inPoly(const V2* p, int n, float x, float y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

float segDist(V2 a, V2 b, float x, float y) {
    float vx = b.x - a.x, vy = b.y - a.y, wx = x - a.x, wy = y - a.y;
    // The nearest point on the line, held between the two ends. The ends must differ, or this is 0
    // / 0.
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(wx - vx * t, wy - vy * t);
}

// Negative inside, zero on the outline, positive outside. With centre 16, half size 15.6 and
// radius 6, the centre gives -9.6 - 6 = -15.6, and the point (32, 16) gives 6.4 - 6 = 0.4.
float sdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct V3 {
    float x, y, z;
};
// The vector must have some length; there is no guard for zero.
V3 norm3(V3 v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
float dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------- the shuttle

// Side view, nose to +x, y down, one unit = one pixel at scale 1 (about 47 units long).
// A slight view from above lets the near delta wing show below the fuselage.
float fuselageTop(float x) {
    // Flat along the back, then curving down: the curve starts at 1 - 5.6 = -4.6, level with the
    // flat part, and reaches 1 at x = 23. fuselageBottom ends at the same height there, which
    // closes the nose.
    if (x <= 7.0f) return -4.6f;
    float t = std::min((x - 7.0f) / 16.0f, 1.0f);
    return 1.0f - 5.6f * std::pow(1.0f - std::pow(t, 1.8f), 1.0f / 1.6f);
}
float fuselageBottom(float x) {
    if (x <= 12.0f) return 4.2f;
    // The cap at 1 matters because shuttleAt calls this for points beyond the nose too, before it
    // tests x.
    float t = std::min((x - 12.0f) / 11.0f, 1.0f);
    return 1.0f + 3.2f * std::sqrt(std::max(0.0f, 1.0f - t * t));
}

struct ShuttleLook {
    V3 light;  // in the shuttle's own frame
};

// Cylinder-like shading for a white hull; cool shadows keep the white from going muddy.
Col hullShade(Col base, V3 n, V3 light) {
    float d = std::max(0.0f, dot3(n, light));
    // The highlight uses the direction halfway between the light and the viewer, who looks along
    // z. The light must have length 1, or the halfway direction is off.
    float shine = std::pow(std::max(0.0f, dot3(n, norm3({light.x, light.y, light.z + 1.0f}))), 18.0f);
    Col shadow = base * Col{0.42f, 0.46f, 0.60f};
    // Shadowed parts keep 15 % of the way to the base colour, and full colour is reached from d of
    // about 0.9, so the lit side stays evenly bright.
    return mix(shadow, base, std::min(1.0f, 0.15f + 0.95f * d)) + grey(0.18f * shine);
}

// Returns premultiplied colour of the orbiter at a point, or transparent.
Px shuttleAt(float x, float y, const ShuttleLook& look) {
    const V3 L = look.light;
    const Col white{0.95f, 0.95f, 0.97f};
    const Col tile{0.13f, 0.13f, 0.15f};

    // Painted back to front: each later part simply covers the earlier ones.
    bool hit = false;
    // Holds the colour of the frontmost part so far and means nothing until hit is set. Moving a
    // block changes which part covers which.
    Col c;

    // Main engine bells, the top one first so the lower pair overlaps it.
    for (float ey : {-2.2f, 1.8f}) {
        // Runs from 0 where the bell meets the hull at x = -19.2 to 1 at its open end at -23.8,
        // while the half height grows from 1.3 to 2.4.
        float t = (-19.2f - x) / 4.6f;
        if (t >= 0.0f && t <= 1.0f) {
            float hh = 1.3f + 1.1f * t;
            float v = (y - ey) / hh;
            if (std::fabs(v) <= 1.0f) {
                // v across the bell gives a rounded normal, so it shades like a cone rather than a
                // flat shape.
                V3 n = norm3({-0.3f, v, std::sqrt(std::max(0.0f, 1.0f - v * v))});
                float d = std::max(0.0f, dot3(n, L));
                c = mix(Col{0.18f, 0.18f, 0.21f}, Col{0.70f, 0.70f, 0.74f}, d);
                if (t > 0.86f) c = c * 0.55f;
                hit = true;
            }
        }
    }
    // Body flap under the engines.
    if (x >= -22.4f && x <= -18.0f && y >= 3.0f && y <= 4.7f) {
        c = mix(Col{0.10f, 0.10f, 0.12f}, Col{0.30f, 0.30f, 0.33f}, (4.7f - y) / 1.7f);
        hit = true;
    }

    // Near delta wing, seen a little from above.
    static const V2 wing[] = {{9.5f, 3.2f}, {1.5f, 5.0f}, {-12.5f, 10.8f}, {-17.0f, 10.8f}, {-19.3f, 4.6f}, {-19.3f, 3.0f}};
    if (inPoly(wing, 6, x, y)) {
        float k = std::clamp((y - 4.0f) / 7.0f, 0.0f, 1.0f);
        // y points down, so light from above has a negative L.y, and -L.y is how much of it falls
        // on the wing.
        c = mix(Col{0.93f, 0.93f, 0.96f}, Col{0.66f, 0.68f, 0.76f}, k) * (0.9f + 0.1f * std::max(0.0f, -L.y));
        float edge = std::min(segDist(wing[0], wing[1], x, y), segDist(wing[1], wing[2], x, y));
        // The first match wins: the dark leading edge takes precedence over the tip, and the tip
        // over the thin seam.
        if (edge < 0.95f) c = Col{0.16f, 0.16f, 0.18f};
        else if (segDist(wing[2], wing[3], x, y) < 0.6f) c = Col{0.22f, 0.22f, 0.25f};
        else if (segDist({-15.3f, 10.8f}, {-17.4f, 4.6f}, x, y) < 0.22f) c = c * 0.78f;
        hit = true;
    }

    // Tail fin with its rudder hinge line.
    static const V2 fin[] = {{-7.0f, -4.4f}, {-15.2f, -15.2f}, {-18.6f, -15.2f}, {-19.6f, -4.4f}};
    if (inPoly(fin, 4, x, y)) {
        float k = std::clamp((x + 19.6f) / 12.0f, 0.0f, 1.0f);
        c = mix(white * 0.80f, white, k * 0.6f + 0.4f * std::max(0.0f, -L.x));
        // Unlike on the wing, these two tests are independent, so the second can darken a point
        // the first has just coloured.
        if (segDist(fin[0], fin[1], x, y) < 0.45f) c = Col{0.55f, 0.56f, 0.60f};
        if (segDist({-16.9f, -15.2f}, {-18.0f, -5.2f}, x, y) < 0.2f) c = c * 0.8f;
        hit = true;
    }

    // Orbital manoeuvring pod on the rear shoulder.
    {
        float u = (x + 14.0f) / 6.0f, v = (y + 4.6f) / 2.0f;
        // Cuts the ellipse just below its middle. The fuselage, painted later, covers what lies
        // below y = -4.6, so the upper half is what shows.
        if (u * u + v * v <= 1.0f && v <= 0.2f) {
            V3 n = norm3({u * 0.6f, v, std::sqrt(std::max(0.0f, 1.0f - v * v))});
            c = hullShade(white * 0.94f, n, L);
            hit = true;
        }
    }

    // Fuselage.
    float yt = fuselageTop(x), yb = fuselageBottom(x);
    if (x >= -19.5f && x <= 23.0f && y >= yt && y <= yb) {
        // The 0.01 keeps the next division finite at the tip of the nose, where top and bottom
        // meet.
        float mid = 0.5f * (yt + yb), half = std::max(0.5f * (yb - yt), 0.01f);
        float v = std::clamp((y - mid) / half, -1.0f, 1.0f);
        // Tilts the normal forward towards the nose, from 0 at x = 9 to 1.3 at x = 23, so the cap
        // looks rounded lengthwise as well.
        float nose = x > 9.0f ? std::pow((x - 9.0f) / 14.0f, 2.0f) * 1.3f : 0.0f;
        V3 n = norm3({nose, v, std::sqrt(1.0f - v * v)});
        // The black heat tiles run under the belly and sweep up over the nose cap.
        float chin = yb - 1.7f + (mid + 0.4f - (yb - 1.7f)) * smoothstep(11.0f, 21.0f, x);
        // chin lies 1.7 above the bottom edge up to x = 11, then rises until it is 0.4 below the
        // middle at x = 21. Past 20.6 the whole nose is tile.
        bool dark = y > chin || x > 20.6f;
        c = hullShade(dark ? tile : white, n, L);
        if (!dark && x > -12.5f && x < 9.0f && std::fabs(y + 3.3f) < 0.18f) c = c * 0.84f;  // payload bay seam
        if (!dark && std::hypot(x - 8.0f, y + 0.3f) < 0.75f) c = c * 0.8f;               // side hatch
        // Cockpit windows, split by thin frames.
        if (x > 13.6f && x < 18.4f && y > yt + 0.55f && y < yt + 2.1f && std::fabs(x - 15.2f) > 0.2f &&
            std::fabs(x - 16.8f) > 0.2f) {
            c = y < yt + 1.05f ? Col{0.34f, 0.44f, 0.62f} : Col{0.05f, 0.07f, 0.14f};
        }
        hit = true;
    }
    // The orbiter is either fully solid or absent at a point; its soft edges come from the
    // averaging in render.
    return hit ? premul(c, 1.0f) : Px{};
}

// Exhaust plume behind the engines, pointing to -x in the shuttle frame.
Px flameAt(float x, float y, float length, uint32_t seed) {
    float t = (-23.2f - x) / length;
    // Accepts a little of the hull side so that the plume starts inside the bells: at length 15 it
    // reaches 1.2 units forward, to x = -22. shuttleScene paints the orbiter over that overlap.
    if (t < -0.08f || t > 1.0f) return {};
    t = std::max(t, 0.0f);
    float flicker = 0.85f + 0.3f * vnoise(t * 6.0f, y * 0.4f, seed);
    float w = 3.1f * std::pow(1.0f - t, 0.8f) * (1.0f + 0.5f * std::sin(kPi * t)) * flicker;
    // The width falls to zero at the tail, so the divisor has a floor.
    float q = std::fabs(y - 0.2f) / std::max(w, 0.01f);
    if (q >= 1.0f) return {};
    // Hottest on the axis near the engines, cooler outwards and backwards. The noise can push it
    // below 0 or above 1, which ramp accepts.
    float heat = (1.0f - q * q) * (1.0f - 0.85f * t) + 0.15f * (vnoise(t * 9.0f, y * 0.7f, seed + 3) - 0.5f);
    static const std::array<Stop, 5> fire{{{0.0f, {0.55f, 0.06f, 0.02f}},
                                           {0.3f, {0.98f, 0.38f, 0.04f}},
                                           {0.55f, {1.0f, 0.66f, 0.12f}},
                                           {0.78f, {1.0f, 0.90f, 0.45f}},
                                           {0.95f, {1.0f, 1.0f, 0.92f}}}};
    // Fades towards the sides and the tail, so the flame has no hard outline.
    float a = smoothstep(1.0f, 0.55f, q) * (1.0f - std::pow(t, 2.2f));
    return premul(ramp(fire, heat), a);
}

// Grey smoke puffs trailing behind, oldest (largest, faintest) last in the list.
Px smokeAt(float x, float y, V3 L) {
    Px out;
    // Runs from the farthest puff to the nearest, so that the younger, denser ones lie on top.
    for (int i = 3; i >= 0; --i) {
        float fi = float(i);
        float cx = -24.8f - fi * 3.1f - fi * fi * 0.1f;
        float cy = 0.5f + 0.8f * std::sin(fi * 1.9f);
        float r = 2.4f + fi * 0.8f;
        float dx = (x - cx) / r, dy = (y - cy) / r;
        // The noise moves the edge by up to 0.14 of the radius either way, which breaks up the
        // circle. Its seed differs for each puff.
        float u = std::sqrt(dx * dx + dy * dy) + 0.28f * (vnoise(x * 0.55f, y * 0.55f, 500 + uint32_t(i)) - 0.5f);
        if (u >= 1.0f) continue;
        V3 n = norm3({dx, dy, std::sqrt(std::max(0.02f, 1.0f - u * u))});
        float g = 0.50f + 0.42f * std::max(0.0f, dot3(n, L));
        // Later puffs are thinner: the peak alpha falls from 0.92 for the first to 0.44 for the
        // fourth.
        float a = smoothstep(1.0f, 0.7f, u) * (0.92f - fi * 0.16f);
        over(out, premul(Col{g, g, g * 1.04f}, a));
    }
    return out;
}

// Chooses what shuttleScene paints beneath the orbiter.
enum class Trail { None, Flame, Smoke };

struct ShuttlePose {
    float cx, cy;    // where the shuttle's origin lands, in pixels
    float angle;     // radians, positive turns the nose down (y is down)
    float scale;     // pixels per unit
    Trail trail = Trail::None;
    // In shuttle units, so it grows with scale. Used for Trail::Flame alone.
    float flameLength = 11.0f;
};

// Screen-space light from the upper left, turned into the shuttle's frame.
V3 localLight(float angle) {
    // Turns the fixed screen light by the same rotation that shuttleScene applies to points.
    // Without it the highlights would turn with the shuttle, and the sprites would seem lit from
    // different sides.
    V3 s = norm3({-0.35f, -0.85f, 0.55f});
    float c = std::cos(angle), si = std::sin(angle);
    return {s.x * c + s.y * si, -s.x * si + s.y * c, s.z};
}

Px shuttleScene(const ShuttlePose& p, float px, float py) {
    float dx = px - p.cx, dy = py - p.cy;
    float c = std::cos(p.angle), s = std::sin(p.angle);
    // Goes from screen to shuttle: undo the shift, then the rotation, then the scale. At angle 0
    // and scale 0.88, a pixel 0.88 right of the origin is x = 1.
    float x = (dx * c + dy * s) / p.scale, y = (-dx * s + dy * c) / p.scale;
    ShuttleLook look{localLight(p.angle)};
    Px out;
    if (p.trail == Trail::Flame) out = flameAt(x, y, p.flameLength, 42);
    if (p.trail == Trail::Smoke) out = smokeAt(x, y, look.light);
    Px body = shuttleAt(x, y, look);
    over(out, body);
    return out;
}

struct BBox {
    // Starts inside out, so the first point sets all four sides. If nothing is added, x0 stays
    // above x1.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

BBox alphaBox(const Canvas& c, float minA) {
    BBox b;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y).a >= minA) {
                b.x0 = std::min(b.x0, float(x));
                b.y0 = std::min(b.y0, float(y));
                // The far side is the pixel's outer edge: a single pixel at column 10 gives 10 to
                // 11, a width of 1.
                b.x1 = std::max(b.x1, float(x + 1));
                b.y1 = std::max(b.y1, float(y + 1));
            }
    return b;
}

// Draws a pose centred in the top-left 49x49 of a 50x50 sprite (the game shows only that part).
Canvas shuttleSprite(ShuttlePose pose) {
    // Renders twice: first on a roomy canvas to measure the visible shape with its trail, then at
    // the place that centres it. Any cx and cy passed in are overwritten.
    pose.cx = 60;
    pose.cy = 60;
    Canvas probe = render(120, 120, 2, [&](float x, float y) { return shuttleScene(pose, x, y); });
    BBox b = alphaBox(probe, 0.02f);
    if (b.x1 - b.x0 > 49.0f || b.y1 - b.y0 > 49.0f)
        std::fprintf(stderr, "artgen: warning: sprite is %.0fx%.0f, larger than 49x49\n", b.x1 - b.x0, b.y1 - b.y0);
    // Moves the middle of the measured box to 24.5, half of 49. A box from 34 to 80 has its middle
    // at 57, so cx becomes 60 - 57 + 24.5 = 27.5 and the shape then spans 1.5 to 47.5.
    pose.cx = 60.0f - 0.5f * (b.x0 + b.x1) + 24.5f;
    pose.cy = 60.0f - 0.5f * (b.y0 + b.y1) + 24.5f;
    return render(50, 50, 4, [&](float x, float y) { return shuttleScene(pose, x, y); });
}

// ---------------------------------------------------------------- backdrop & stars

// A tiling violet-blue nebula; everything wraps every 600 px so the game can scroll it.
Col nebulaAt(float px, float py) {
    // Four noise cells span the 600 pixels. Where a coordinate is multiplied below, the period
    // must grow by the same factor, or a seam appears: 1.5 goes with P + P / 2 = 6, and 2 with 2 *
    // P = 8.
    const int P = 4;
    float x = px / 600.0f * float(P), y = py / 600.0f * float(P);
    float qx = fbm(x + 1.7f, y + 9.2f, 11, 4, P);
    float qy = fbm(x + 8.3f, y + 2.8f, 12, 4, P);
    // Bends the coordinates by other noise to get swirls instead of round blobs. This still tiles,
    // because qx and qy repeat with the same period.
    float n = fbm(x + 2.4f * qx, y + 2.4f * qy, 13, 6, P);
    float clouds = smoothstep(0.36f, 0.74f, n);
    float hue = smoothstep(0.3f, 0.7f, fbm(x + 0.8f * qy, y, 14, 3, P));
    // Dust lanes: broad, soft ridges of a warped low-octave noise, darkening the clouds.
    float dust = fbm(1.5f * x + 1.2f * qy, 1.5f * y + 1.2f * qx, 15, 3, P + P / 2);
    // The inner term peaks at 1 where the noise is 0.5 and drops on both sides, which turns that
    // contour into a line; the power makes it narrower.
    float lane = std::pow(1.0f - std::fabs(2.0f * dust - 1.0f), 3.0f);
    // Wisps: gentle ridges that only show inside the clouds.
    float wisp = std::pow(1.0f - std::fabs(2.0f * fbm(2.0f * x + 1.5f * qx, 2.0f * y + 1.5f * qy, 16, 4, 2 * P) - 1.0f), 4.0f);
    float haze = fbm(x, y, 17, 3, P);
    float core = smoothstep(0.62f, 0.9f, n);

    const Col deep{0.010f, 0.013f, 0.045f};
    const Col blue{0.05f, 0.10f, 0.30f};
    const Col violet{0.24f, 0.08f, 0.33f};
    const Col bright{0.40f, 0.30f, 0.66f};
    const Col pink{0.40f, 0.16f, 0.45f};
    Col cloud = mix(blue, violet, hue);
    Col c = deep + Col{0.02f, 0.02f, 0.06f} * haze + cloud * (clouds * 0.9f) + bright * (wisp * clouds * 0.24f) +
            mix(Col{0.12f, 0.20f, 0.45f}, pink, hue) * (core * 0.3f);
    // Lanes take away at most 60 % of the light, and hardly any where there is no cloud to darken.
    c = c * (1.0f - 0.6f * lane * smoothstep(0.05f, 0.5f, clouds));
    return c;
}

struct Star {
    int x, y;
    float b;
    Col tint;
    int glow;  // 0 = single pixel, 1 = soft 3x3, 2 = 3x3 plus faint cross tips
};

// Places stars apart from each other and away from the bottom-left key pixel
// (including wrap-around, since the layers tile).
std::vector<Star> scatterStars(uint64_t seed, int count, float bMin, float bMax, int glowEvery, bool tints) {
    // Tries random places until count stars fit, so count must leave room for the spacing below,
    // or the loop does not end.
    Rng rng(seed);
    std::vector<Star> out;
    while (int(out.size()) < count) {
        // Braces fix the order of these three draws; as arguments of a function call, their order
        // would be up to the compiler. Rejected tries use up draws as well, so changing a
        // rejection rule moves the later stars too.
        Star s{rng.irange(0, 599), rng.irange(0, 599), rng.range(bMin, bMax), {1, 1, 1}, 0};
        // The margin of three pixels or more is wider than the two-pixel reach of a star's cross
        // tips, so no glow gets to the corner.
        bool nearCorner = (s.x <= 3 || s.x >= 596) && (s.y >= 595 || s.y <= 3);
        bool crowded = false;
        for (const Star& o : out) {
            int dx = std::abs(o.x - s.x), dy = std::abs(o.y - s.y);
            // Distance across the seam: columns 5 and 595 are 590 apart one way and 10 the other,
            // and they sit side by side once the layer repeats.
            dx = std::min(dx, 600 - dx);
            dy = std::min(dy, 600 - dy);
            if (dx * dx + dy * dy < 14 * 14) crowded = true;
        }
        if (nearCorner || crowded) continue;
        if (tints) {
            float k = rng.uni();
            if (k < 0.35f) s.tint = {0.78f, 0.87f, 1.0f};
            else if (k < 0.6f) s.tint = {1.0f, 0.93f, 0.74f};
        }
        // With glowEvery at 0 no draw is made here. Otherwise one star in glowEvery glows on
        // average, and about 30 % of those get the cross tips.
        if (glowEvery > 0 && rng.irange(0, glowEvery - 1) == 0) s.glow = rng.uni() < 0.3f ? 2 : 1;
        out.push_back(s);
    }
    return out;
}

void plotStar(Image& im, const Star& s, int minGlow) {
    auto put = [&](int dx, int dy, float v) {
        // Wraps round the picture, so a glow cut off at one edge continues at the opposite one.
        int x = ((s.x + dx) % 600 + 600) % 600, y = ((s.y + dy) % 600 + 600) % 600;
        Rgb8& p = im.at(x, y);
        auto ch = [&](float t, uint8_t old) {
            // Takes the brighter of old and new, so overlapping glows do not darken each other.
            // minGlow lifts faint parts clear of black: a tip of 0.32 * 0.10 comes to 8 and is
            // raised to 20.
            return std::max(old, uint8_t(std::clamp(int(v * t * 255.0f + 0.5f), minGlow, 255)));
        };
        p = {ch(s.tint.r, p.r), ch(s.tint.g, p.g), ch(s.tint.b, p.b)};
    };
    put(0, 0, s.b);
    if (s.glow >= 1) {
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) put(dx, dy, s.b * 0.36f);
        for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) put(dx, dy, s.b * 0.14f);
    }
    if (s.glow >= 2)
        for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) put(dx, dy, s.b * 0.10f);
}

Image starLayer(uint64_t seed, int count, float bMin, float bMax, int glowEvery, bool tints, int minGlow) {
    Image im(600, 600, {0, 0, 0});
    for (const Star& s : scatterStars(seed, count, bMin, bMax, glowEvery, tints)) plotStar(im, s, minGlow);
    return im;
}

Canvas nebulaCanvas(float gain) {
    Canvas c(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) c.at(x, y) = premul(nebulaAt(float(x), float(y)) * gain, 1.0f);
    return c;
}

Image backdrop() {
    Image im = flatten(nebulaCanvas(1.0f), {}, true);
    // A sprinkle of faint distant stars baked in; the bright ones live in the scrolling layers.
    Rng rng(0xBAC4D12u);
    for (int i = 0; i < 90; ++i) {
        int x = rng.irange(0, 599), y = rng.irange(0, 599);
        float b = rng.range(0.22f, 0.5f);
        Rgb8& p = im.at(x, y);
        // Raises a channel but does not lower it, so a faint star over a bright cloud cannot leave
        // a dark dot.
        auto lift = [&](uint8_t v, float t) { return std::max(v, uint8_t(std::clamp(int(b * t * 255.0f), 0, 255))); };
        p = {lift(p.r, 0.92f), lift(p.g, 0.95f), lift(p.b, 1.0f)};
    }
    return im;
}

// ---------------------------------------------------------------- asteroids

struct Crater {
    // In pixels from the rock's centre, in the rotated frame that local returns.
    float x, y, r, depth;
};

struct Rock {
    // A larger z is nearer the viewer. R is the nominal radius, which the bumps in radiusAt
    // multiply.
    float cx = 0, cy = 0, R = 1, rot = 0, z = 0;
    std::array<float, 5> amp{}, phase{};
    uint32_t seed = 0;
    Col albedo;
    std::vector<Crater> craters;

    // Gives the outline's distance from the centre in direction th. The waves have whole numbers
    // of lobes, 2 to 6, and the noise is read along a circle, so the outline meets itself after a
    // full turn.
    float radiusAt(float th) const {
        float r = 1.0f;
        for (int k = 0; k < 5; ++k) r += amp[size_t(k)] * std::cos(float(k + 2) * th + phase[size_t(k)]);
        r += 0.07f * (vnoise(10.0f + 2.6f * std::cos(th), 10.0f + 2.6f * std::sin(th), seed + 7) - 0.5f);
        return R * r;
    }
    // Normalised distance from the centre: below 1 is inside the rock.
    float u(float x, float y) const {
        float dx = x - cx, dy = y - cy;
        return std::hypot(dx, dy) / radiusAt(std::atan2(dy, dx));
    }
    // Turns the point so that texture and craters lie differently on each rock. The outline does
    // not use rot, so turning leaves the silhouette and the fitted width alone.
    V2 local(float x, float y) const {
        float dx = x - cx, dy = y - cy, c = std::cos(rot), s = std::sin(rot);
        return {dx * c - dy * s, dx * s + dy * c};
    }
    // Surface height towards the viewer: a flattened dome, plus noise that dies out at the
    // outline, plus craters. rockAt takes its lighting from the slope of this.
    float height(float x, float y) const {
        float uu = u(x, y);
        if (uu >= 1.0f) return 0.0f;
        float dome = std::sqrt(1.0f - uu * uu);
        float h = R * dome * 0.85f;
        V2 l = local(x, y);
        h += R * 0.16f * (fbm(l.x * 0.075f + 50.0f, l.y * 0.075f + 50.0f, seed, 4) - 0.5f) * std::sqrt(dome);
        for (const Crater& c : craters) {
            float d = std::hypot(l.x - c.x, l.y - c.y) / c.r;
            if (d < 1.0f) h -= c.depth * (1.0f - d * d);
            // A raised rim centred on d = 1, half as high as the crater is deep. At the 1.6 limit
            // the factor is exp(-7.2), below 0.001, so stopping there leaves no visible step.
            if (d < 1.6f) h += c.depth * 0.5f * std::exp(-((d - 1.0f) * (d - 1.0f)) / 0.05f);
        }
        return h;
    }
    // Bounds of the outline relative to the centre.
    BBox extents() const {
        BBox b;
        // Half-degree steps. The result is relative to the centre, with x0 and y0 negative, and
        // grows in proportion to R.
        for (int i = 0; i < 720; ++i) {
            float th = float(i) * (2.0f * kPi / 720.0f), r = radiusAt(th);
            float x = r * std::cos(th), y = r * std::sin(th);
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
        return b;
    }
};

// The centre and z are left for the caller to set. Shape, texture seed, tone and craters are drawn
// in this fixed order.
Rock makeRock(Rng& rng, float R, float lumpiness) {
    Rock r;
    r.R = R;
    r.rot = rng.range(0.0f, 2.0f * kPi);
    r.seed = uint32_t(rng.next() & 0xFFFFu) + 1000u;
    for (int k = 0; k < 5; ++k) {
        // Finer lobes get smaller shares: with a lumpiness of 0.24 the limits are 0.24, 0.12,
        // 0.08, 0.06 and 0.048.
        r.amp[size_t(k)] = rng.range(0.0f, lumpiness) / float(k + 1);
        r.phase[size_t(k)] = rng.range(0.0f, 2.0f * kPi);
    }
    static const Col tones[] = {{0.55f, 0.54f, 0.57f}, {0.44f, 0.43f, 0.47f}, {0.52f, 0.42f, 0.64f},
                                {0.47f, 0.42f, 0.55f}, {0.58f, 0.52f, 0.66f}};
    r.albedo = tones[rng.irange(0, 4)];
    // Bigger rocks may carry more craters: R = 40 allows one to three, and R = 11 just one.
    int n = rng.irange(1, 1 + int(R / 14.0f));
    for (int i = 0; i < n; ++i) {
        float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(0.0f, 0.62f) * R;
        float cr = rng.range(0.09f, 0.24f) * R;
        r.craters.push_back({d * std::cos(a), d * std::sin(a), cr, cr * rng.range(0.14f, 0.26f)});
    }
    return r;
}

// Scales a rock so its outline stays inside the column, then fills most of it.
void fitWidth(Rock& r, float lo, float hi, float fill) {
    BBox e = r.extents();
    // The tighter side decides. With cx = 50, limits 1.5 and 98.5, and an outline from -44 to 40,
    // the right allows 48.5 / 40 = 1.21 and the left 48.5 / 44 = 1.10, so k is 1.10 times fill. cx
    // must be set beforehand and lie between the limits.
    float k = std::min((hi - r.cx) / e.x1, (r.cx - lo) / -e.x0) * fill;
    r.R *= k;
    // Craters are stored in pixels, so they must shrink or grow along with R.
    for (Crater& c : r.craters) c = {c.x * k, c.y * k, c.r * k, c.depth * k};
}

std::vector<Rock> makeColumn() {
    Rng rng(0xA57E401Du);
    std::vector<Rock> rocks;
    // A spine of big boulders, each spanning nearly the whole column.
    float prevBottom = 0.0f;
    // Piles up past 640, beyond the 600 rows needed, so the later squeeze pushes boulders together
    // instead of opening gaps.
    for (int i = 0; prevBottom < 640.0f; ++i) {
        Rock r = makeRock(rng, 40.0f, 0.24f);
        r.cx = 50.0f + (i % 2 ? 1.0f : -1.0f) * rng.range(0.5f, 3.0f);
        fitWidth(r, 1.5f, 98.5f, rng.range(0.95f, 1.0f));
        // Measured after fitWidth, which changes R. The first boulder's top goes to row 0, and
        // later ones overlap the one above by 14 to 22 pixels.
        BBox e = r.extents();
        r.cy = i == 0 ? -e.y0 : prevBottom - e.y0 - rng.range(14.0f, 22.0f);
        r.z = 1.0f + rng.range(0.0f, 0.5f);
        prevBottom = r.cy + e.y1;
        rocks.push_back(r);
    }
    // Squeeze the spine so the top rock touches row 0 and the bottom one row 599:
    // both ends of the column are visible edges in the game.
    float first = rocks.front().cy, last = rocks.back().cy;
    float lastBottom = rocks.back().extents().y1;
    // Chosen so that the last outline ends at 599.6 while the first centre stays put. With first =
    // 48, last = 600 and lastBottom = 50, k is 501.6 / 552 = 0.909 and the last centre moves to
    // 549.6. Centres move but sizes do not, so the overlaps grow.
    float k = (599.6f - lastBottom - first) / (last - first);
    for (Rock& r : rocks) r.cy = first + (r.cy - first) * k;

    // Smaller rocks tucked into the notches between boulders, some in front, some behind.
    size_t spine = rocks.size();
    // spine is fixed before the loop because push_back makes the list longer. Indices are used
    // since growth may move the elements and leave references dangling.
    for (size_t i = 0; i + 1 < spine; ++i) {
        float y = 0.5f * (rocks[i].cy + rocks[i + 1].cy);
        for (int side = 0; side < 2; ++side) {
            if (rng.uni() < 0.25f) continue;
            Rock r = makeRock(rng, rng.range(11.0f, 17.0f), 0.22f);
            r.cx = side ? rng.range(80.0f, 86.0f) : rng.range(14.0f, 20.0f);
            r.cy = y + rng.range(-6.0f, 6.0f);
            fitWidth(r, 1.5f, 98.5f, 1.0f);
            // fitWidth grows the rock until it reaches the nearer side of the column, so the cap
            // keeps it a small one.
            r.R = std::min(r.R, 17.0f);
            // Boulders have z from 1.0 to 1.5, so 2.0 is in front of them all and 0.5 behind.
            r.z = rng.uni() < 0.55f ? 2.0f : 0.5f;
            rocks.push_back(r);
        }
    }
    return rocks;
}

Px rockAt(const std::vector<Rock>& rocks, float x, float y) {
    const Rock* hit = nullptr;
    for (const Rock& r : rocks) {
        // A cheap test before the costly outline. With a lumpiness of up to 0.24 the radius stays
        // below about 1.59 R, so 1.7 R cannot throw out a real hit; raising the lumpiness means
        // raising this too.
        if (std::fabs(y - r.cy) > r.R * 1.7f || std::fabs(x - r.cx) > r.R * 1.7f) continue;
        // Among the rocks covering the point the largest z wins, and a tie keeps the earlier one.
        if (r.u(x, y) < 1.0f && (!hit || r.z > hit->z)) hit = &r;
    }
    if (!hit) return {};
    const Rock& r = *hit;
    const float e = 0.3f;
    // Slope from heights 0.3 pixels to either side. The normal below leans against it.
    float hx = (r.height(x + e, y) - r.height(x - e, y)) / (2.0f * e);
    float hy = (r.height(x, y + e) - r.height(x, y - e)) / (2.0f * e);
    V3 n = norm3({-hx, -hy, 1.0f});
    const V3 L = norm3({-0.55f, -0.7f, 0.6f});
    float ndl = dot3(n, L);
    // Lets light reach a little past the edge of the lit side, to a cosine of -0.2, so the rocks
    // have no hard line between day and night.
    float wrap = std::max(0.0f, (ndl + 0.2f) / 1.2f);

    V2 l = r.local(x, y);
    float mottle = fbm(l.x * 0.11f + 7.0f, l.y * 0.11f + 3.0f, r.seed + 99, 4);
    float speck = vnoise(l.x * 0.7f, l.y * 0.7f, r.seed + 5) > 0.86f ? 0.8f : 1.0f;
    float floor = 1.0f;
    for (const Crater& c : r.craters)
        if (std::hypot(l.x - c.x, l.y - c.y) < c.r * 0.8f) floor = 0.82f;
    // The mottling scales the tone between about 0.72 and 1.28; specks and crater floors darken it
    // further.
    Col base = r.albedo * ((0.72f + 0.56f * mottle) * speck * floor);

    Col c = base * (0.10f + 1.05f * wrap);
    // Cool violet rim from behind-right separates the rocks from each other and the sky.
    float limb = smoothstep(0.55f, 1.0f, r.u(x, y));
    float rim = std::pow(std::max(0.0f, dot3(n, norm3({0.7f, 0.55f, 0.2f}))), 2.0f) * limb;
    c = c + Col{0.36f, 0.28f, 0.68f} * (rim * 0.7f);
    float shine = std::pow(std::max(0.0f, dot3(n, norm3({L.x, L.y, L.z + 1.0f}))), 22.0f);
    c = c + grey(0.16f * shine);

    // Shadow cast by any rock nearer the viewer, offset away from the light.
    float shade = 1.0f;
    for (const Rock& o : rocks) {
        // Skips the rock itself and those level with or behind it. The second test is a quick
        // reject by height, wider than the blurred outline plus the offset used below.
        if (o.z <= r.z || std::fabs(y - o.cy) > o.R * 2.0f + 8.0f) continue;
        float s = smoothstep(1.12f, 0.92f, o.u(x + 0.62f * 8.0f, y + 0.78f * 8.0f));
        // Takes the darkest single shadow instead of multiplying them, so overlapping ones do not
        // go black; the least light left is 45 %.
        shade = std::min(shade, 1.0f - 0.55f * s);
    }
    return premul(c * shade, 1.0f);
}

// ---------------------------------------------------------------- explosion

Px explosionAt(float x, float y) {
    const float cx = 35.0f, cy = 35.0f;
    float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy), th = std::atan2(dy, dx);
    Px out;

    // Sparks first so the fireball sits over their roots.
    Rng rng(0xF12E);
    // The generator restarts for each sample point, so the points agree on where the sparks are.
    // Draws must not depend on x or y: here they come before the distance test, and a draw inside
    // that test would tear the picture.
    for (int i = 0; i < 12; ++i) {
        // One spark in each 30-degree sector, placed between 10 % and 90 % of it, which looks
        // random without leaving large gaps.
        float a = (float(i) + rng.range(0.1f, 0.9f)) * (2.0f * kPi / 12.0f);
        float r0 = rng.range(21.0f, 26.0f), len = rng.range(5.0f, 8.0f);
        float w = rng.range(0.7f, 1.1f);
        V2 p0{cx + r0 * std::cos(a), cy + r0 * std::sin(a)};
        V2 p1{cx + (r0 + len) * std::cos(a), cy + (r0 + len) * std::sin(a)};
        float sd = segDist(p0, p1, x, y);
        if (sd < w + 0.8f) {
            float along = std::clamp(std::hypot(x - p0.x, y - p0.y) / len, 0.0f, 1.0f);
            // Coverage falls from 1 to 0 over one pixel around the half width w, and fades by 30 %
            // towards the tip.
            float cov = std::clamp(w + 0.5f - sd, 0.0f, 1.0f) * (1.0f - 0.3f * along);
            over(out, premul(mix(Col{1.0f, 1.0f, 0.85f}, Col{1.0f, 0.62f, 0.12f}, along), cov));
        }
    }
    for (int i = 0; i < 10; ++i) {
        float a = rng.range(0.0f, 2.0f * kPi), r0 = rng.range(24.0f, 32.0f), s = rng.range(0.8f, 1.4f);
        float sd = std::hypot(x - cx - r0 * std::cos(a), y - cy - r0 * std::sin(a));
        if (sd < s + 0.5f) over(out, premul(Col{1.0f, 0.92f, 0.5f}, std::clamp(s + 0.5f - sd, 0.0f, 1.0f)));
    }

    // Fireball with a billowing, broken edge.
    float edgeNoise = fbm(8.0f + 2.2f * std::cos(th), 8.0f + 2.2f * std::sin(th), 71, 4);
    float billow = fbm(x * 0.11f, y * 0.11f, 77, 5);
    // The two noises put the edge between about 16 and 35 pixels from the centre: 24 * 0.78 * 0.85
    // at the least and 24 * 1.28 * 1.15 at the most.
    float edge = 24.0f * (0.78f + 0.5f * edgeNoise) * (0.85f + 0.3f * billow);
    float rn = d / edge;
    // Goes beyond the edge at 1 because the alpha below fades out between 0.9 and 1.1.
    if (rn < 1.1f) {
        float heat = (1.0f - rn) * 1.25f + (billow - 0.5f) * 0.9f;
        static const std::array<Stop, 7> fire{{{-0.05f, {0.20f, 0.08f, 0.06f}},
                                               {0.12f, {0.50f, 0.08f, 0.03f}},
                                               {0.32f, {0.92f, 0.30f, 0.04f}},
                                               {0.52f, {1.0f, 0.56f, 0.10f}},
                                               {0.72f, {1.0f, 0.82f, 0.30f}},
                                               {0.92f, {1.0f, 0.97f, 0.72f}},
                                               {1.1f, {1.0f, 1.0f, 0.95f}}}};
        Col c = ramp(fire, heat);
        // Darker soot pockets in the outer billows.
        float soot = smoothstep(0.55f, 0.85f, rn) * smoothstep(0.45f, 0.7f, fbm(x * 0.2f, y * 0.2f, 79, 3));
        c = c * (1.0f - 0.55f * soot);
        over(out, premul(c, smoothstep(1.1f, 0.9f, rn)));
    }
    return out;
}

// ---------------------------------------------------------------- lettering

struct Mask {
    int w, h;
    std::vector<float> a;
    Mask(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * size_t(h_), 0.0f) {}
    // Unchecked, for writing inside the mask. get below answers 0 outside it, so filters can read
    // past the borders.
    float& at(int x, int y) { return a[size_t(y) * size_t(w) + size_t(x)]; }
    float get(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return a[size_t(y) * size_t(w) + size_t(x)];
    }
};

struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Call once. If the face fails to load, the library handle is kept and the destructor releases
    // it.
    bool open(const std::string& path) {
        return FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) == 0;
    }
    ~Font() {
        // The face belongs to the library, so it goes first. A copied Font would release both
        // handles twice, hence it is passed by reference.
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Renders a line of text with its ink box centred on (cx, cy); box receives the ink bounds.
Mask textMask(const Font& font, const std::string& s, int px, float tracking, int W, int H, float cx, float cy,
              BBox& box) {
    struct Glyph {
        int x, y, w, h;
        std::vector<uint8_t> bits;
    };
    std::vector<Glyph> glyphs;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(px));
    // In 1/64 pixel, the unit FreeType uses for advances and kerning, so the fractions add up
    // along the line instead of being rounded at each letter.
    long pen = 0;
    FT_UInt prev = 0;
    // Each byte is looked up as one character code, so this suits plain ASCII text; a multi-byte
    // UTF-8 letter would come out as several glyphs.
    for (unsigned char ch : s) {
        FT_UInt gi = FT_Get_Char_Index(font.face, ch);
        if (prev && gi && FT_HAS_KERNING(font.face)) {
            FT_Vector k;
            FT_Get_Kerning(font.face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x;
        }
        // A glyph that fails is left out without moving the pen or changing prev.
        if (FT_Load_Glyph(font.face, gi, FT_LOAD_DEFAULT) || FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL))
            continue;
        FT_GlyphSlot g = font.face->glyph;
        // FreeType measures bitmap_top upwards from the baseline, while y runs down here, hence
        // the minus.
        Glyph gl{int(pen >> 6) + g->bitmap_left, -g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows), {}};
        // Copied out because the face has a single glyph slot, which the next load overwrites.
        for (int r = 0; r < gl.h; ++r)
            for (int c = 0; c < gl.w; ++c) gl.bits.push_back(g->bitmap.buffer[r * g->bitmap.pitch + c]);
        glyphs.push_back(std::move(gl));
        // Tracking is in pixels: 1.5 adds 96 units after each letter.
        pen += g->advance.x + long(tracking * 64.0f);
        prev = gi;
    }
    BBox ink;
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c)
                if (g.bits[size_t(r * g.w + c)]) {
                    ink.x0 = std::min(ink.x0, float(g.x + c));
                    ink.x1 = std::max(ink.x1, float(g.x + c + 1));
                    ink.y0 = std::min(ink.y0, float(g.y + r));
                    ink.y1 = std::max(ink.y1, float(g.y + r + 1));
                }
    // Centres the inked pixels rather than the advance widths, and moves by whole pixels so the
    // letters keep their rendered edges. Text without ink would leave box inside out.
    int ox = int(std::lround(cx - 0.5f * (ink.x0 + ink.x1))), oy = int(std::lround(cy - 0.5f * (ink.y0 + ink.y1)));
    Mask m(W, H);
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                int x = g.x + c + ox, y = g.y + r + oy;
                if (x >= 0 && y >= 0 && x < W && y < H)
                    m.at(x, y) = std::max(m.at(x, y), g.bits[size_t(r * g.w + c)] / 255.0f);
            }
    box = {ink.x0 + float(ox), ink.y0 + float(oy), ink.x1 + float(ox), ink.y1 + float(oy)};
    return m;
}

// Grows a mask by a disc of radius r with a soft rim: the outline shape.
Mask dilate(const Mask& m, float r) {
    int R = int(std::ceil(r + 1.0f));
    struct Off {
        int dx, dy;
        float w;
    };
    std::vector<Off> offs;
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx) {
            // Full weight up to r - 0.5, then down to 0 over one pixel: for r = 3.5, a distance of
            // 3 counts fully, 3.6 for 0.4, and 4 for nothing.
            float w = std::clamp(r + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
            if (w > 0) offs.push_back({dx, dy, w});
        }
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            // Takes the strongest neighbour rather than a sum, so coverage cannot exceed that of
            // the source. The cost grows with the square of r.
            for (const Off& o : offs) best = std::max(best, m.get(x + o.dx, y + o.dy) * o.w);
            out.at(x, y) = best;
        }
    return out;
}

Mask blur(const Mask& m, float sigma) {
    // Three sigmas each way hold nearly all the weight. Running rows and then columns needs 2 * 55
    // reads a pixel for sigma 9 instead of 55 * 55. sigma must be above 0.
    int R = int(std::ceil(sigma * 3.0f));
    std::vector<float> k(size_t(2 * R + 1));
    float sum = 0;
    for (int i = -R; i <= R; ++i) sum += k[size_t(i + R)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
    // Makes the weights add up to 1, so flat areas keep their value. Near the borders the outside
    // counts as 0 and the result fades.
    for (float& v : k) v /= sum;
    Mask tmp(m.w, m.h), out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -R; i <= R; ++i) s += m.get(x + i, y) * k[size_t(i + R)];
            tmp.at(x, y) = s;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -R; i <= R; ++i) s += tmp.get(x, y + i) * k[size_t(i + R)];
            out.at(x, y) = s;
        }
    return out;
}

Mask shifted(const Mask& m, int dx, int dy) {
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) out.at(x, y) = m.get(x - dx, y - dy);
    return out;
}

template <class F>
void paint(Canvas& c, const Mask& m, F&& colourAt, float opacity = 1.0f) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The mask must match the canvas in size, as its pixels are read without a bounds
            // check.
            float a = std::min(1.0f, m.a[size_t(y) * size_t(m.w) + size_t(x)] * opacity);
            if (a > 0.0f) over(c.at(x, y), premul(colourAt(x, y), a));
        }
}

// Soft emboss from the shape's own slope: edges facing the upper-left light brighten.
Mask bevel(const Mask& m, float sigma) {
    Mask b = blur(m, sigma), out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // The blurred coverage rises to the right at a letter's left edge and downwards at its
            // top edge, so those two come out positive. Callers clamp the result to -1 to 1.
            float gx = b.get(x + 1, y) - b.get(x - 1, y), gy = b.get(x, y + 1) - b.get(x, y - 1);
            out.at(x, y) = (gx * 0.6f + gy * 0.8f) * 2.0f;  // positive where the surface tilts to the light
        }
    return out;
}

// A glowing rounded frame with a line of text: the "press space" prompt.
void drawPrompt(Canvas& c, const Font& font, const std::string& text, float cx, float cy, float hw, float hh,
                float glowStrength, float fillAlpha) {
    const float radius = hh * 0.9f;
    // One sample a pixel is enough, since the edges below get their softness from the distance
    // itself.
    Canvas frame = render(c.w, c.h, 1, [&](float x, float y) {
        int ix = int(x), iy = int(y);
        // More than 40 pixels outside the frame the glow is below exp(-40 / 6), about 0.001, so
        // the work is skipped.
        if (std::fabs(float(ix) - cx) > hw + 40 || std::fabs(float(iy) - cy) > hh + 40) return Px{};
        Px out;
        float d = sdRoundRect(x, y, cx, cy, hw, hh, radius);
        if (d > 0.0f) out = premul(Col{0.30f, 0.55f, 1.0f}, glowStrength * std::exp(-d / 6.0f));
        if (d <= 0.5f) {
            float k = (y - (cy - hh)) / (2.0f * hh);
            over(out, premul(mix(Col{0.05f, 0.08f, 0.20f}, Col{0.03f, 0.03f, 0.10f}, k),
                             fillAlpha * std::clamp(0.5f - d, 0.0f, 1.0f)));
        }
        float t = (y - (cy - hh)) / (2.0f * hh);
        Col line = mix(Col{0.62f, 0.88f, 1.0f}, Col{0.62f, 0.46f, 1.0f}, std::clamp(t, 0.0f, 1.0f));
        // Centred 1.8 inside the outline: full strength for one pixel on either side, then fading
        // over the next. The line after adds a thin, weaker one 6 pixels in.
        over(out, premul(line, std::clamp(2.0f - std::fabs(d + 1.8f), 0.0f, 1.0f)));
        over(out, premul(line, 0.45f * std::clamp(1.0f - std::fabs(d + 6.0f), 0.0f, 1.0f)));
        return out;
    });
    overCanvas(c, frame);
    BBox box;
    // The letter size follows the frame: a half height of 28 gives 21 pixels, and 26 gives 20. The
    // ink box filled in here drives the gradient of the letters.
    Mask m = textMask(font, text, int(hh * 0.78f), 1.5f, c.w, c.h, cx, cy, box);
    // Shadow first, then glow, then the letters, each covering the one before.
    paint(c, blur(shifted(m, 2, 2), 1.0f), [](int, int) { return Col{0.0f, 0.0f, 0.02f}; }, 0.9f);
    paint(c, blur(m, 3.0f), [](int, int) { return Col{0.35f, 0.6f, 1.0f}; }, 0.5f);
    paint(c, m, [&](int, int y) {
        float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
        return mix(Col{1.0f, 1.0f, 1.0f}, Col{0.78f, 0.86f, 1.0f}, t);
    });
}

// ---------------------------------------------------------------- screens

Canvas startScreen(const Font& font) {
    Canvas c = nebulaCanvas(0.55f);
    // Fade the nebula towards the edges so the lettering holds the eye.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            float d = std::hypot((float(x) - 300.0f) / 330.0f, (float(y) - 300.0f) / 330.0f);
            // Full brightness near the centre, down to a quarter towards the corners.
            float k = 1.0f - 0.75f * smoothstep(0.35f, 1.05f, d);
            Px& p = c.at(x, y);
            p = {p.r * k, p.g * k, p.b * k, 1.0f};
        }
    {
        // Merged by taking the brighter channel, so stars show over the faded nebula without
        // dimming it. minGlow is 0 because this picture has no key colour to stay clear of.
        Image stars = starLayer(0x57A27u, 70, 0.35f, 0.95f, 6, true, 0);
        for (size_t i = 0; i < c.p.size(); ++i) {
            const Rgb8& s = stars.p[i];
            Px& p = c.p[i];
            p.r = std::max(p.r, s.r / 255.0f);
            p.g = std::max(p.g, s.g / 255.0f);
            p.b = std::max(p.b, s.b / 255.0f);
        }
    }

    ShuttlePose pose{300.0f, 172.0f, -0.2f, 2.7f, Trail::Flame, 17.0f};
    pose.cx += 12.0f;
    overCanvas(c, render(600, 600, 3, [&](float x, float y) {
                   // Skips points outside a box around the shuttle and its flame. If the pose or
                   // flame length grows, this box must grow too, or the drawing is cut off.
                   if (std::fabs(x - 290.0f) > 130.0f || std::fabs(y - 172.0f) > 70.0f) return Px{};
                   return shuttleScene(pose, x, y);
               }));

    BBox box;
    Mask title = textMask(font, "Corvane", 104, 2.0f, 600, 600, 300.0f, 318.0f, box);
    Mask outline = dilate(title, 3.5f);
    // From here the title is built from the back: glow, shadow, a pale shape 5 pixels wider than
    // the letters, and a dark one 3.5 wider. The pale one shows as a thin line of about 1.5 pixels
    // round the dark.
    paint(c, blur(dilate(title, 5.0f), 9.0f), [](int, int) { return Col{0.45f, 0.25f, 0.95f}; }, 0.95f);
    paint(c, blur(shifted(outline, 4, 5), 2.0f), [](int, int) { return Col{0.0f, 0.0f, 0.02f}; }, 0.8f);
    paint(c, dilate(title, 5.0f), [](int, int) { return Col{0.55f, 0.70f, 1.0f}; });
    paint(c, outline, [](int, int) { return Col{0.03f, 0.04f, 0.13f}; });
    Mask bev = bevel(title, 2.0f);
    paint(c, title, [&](int x, int y) {
        // Chrome: sky-lit top half, a hard horizon, then a deep blue that warms to violet.
        float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
        // The colours on the two sides of 0.52 differ on purpose: the jump from light blue to dark
        // blue is the horizon.
        Col col = t < 0.52f ? mix(Col{1.0f, 1.0f, 1.0f}, Col{0.58f, 0.80f, 1.0f}, t / 0.52f)
                            : mix(Col{0.16f, 0.22f, 0.62f}, Col{0.80f, 0.55f, 1.0f}, (t - 0.52f) / 0.48f);
        float b = std::clamp(bev.at(x, y), -1.0f, 1.0f);
        // A positive bevel mixes towards white and a negative one darkens, by at most half.
        col = b > 0 ? mix(col, Col{1, 1, 1}, 0.6f * b) : col * (1.0f + 0.5f * b);
        return col;
    });

    drawPrompt(c, font, "PRESS SPACE TO START", 300.0f, 462.0f, 190.0f, 28.0f, 0.55f, 0.85f);
    return c;
}

Canvas gameOverScreen(const Font& font) {
    // Left transparent, because main keys this picture and whatever stays uncovered becomes
    // see-through.
    Canvas c(600, 600);
    BBox box;
    Mask words = textMask(font, "GAME OVER", 74, 3.0f, 600, 600, 300.0f, 268.0f, box);
    Mask outline = dilate(words, 4.0f);
    // Near-black, not black: black is see-through in this picture.
    paint(c, shifted(dilate(words, 4.0f), 4, 5), [](int, int) { return Col{8 / 255.0f, 8 / 255.0f, 12 / 255.0f}; });
    paint(c, dilate(words, 5.5f), [](int, int) { return Col{0.55f, 0.12f, 0.06f}; });
    paint(c, outline, [](int, int) { return Col{0.10f, 0.03f, 0.04f}; });
    Mask bev = bevel(words, 2.0f);
    paint(c, words, [&](int x, int y) {
        float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
        static const std::array<Stop, 4> hot{{{0.0f, {1.0f, 0.95f, 0.55f}},
                                              {0.35f, {1.0f, 0.70f, 0.15f}},
                                              {0.7f, {0.95f, 0.30f, 0.06f}},
                                              {1.0f, {0.70f, 0.06f, 0.05f}}}};
        Col col = ramp(hot, t);
        float b = std::clamp(bev.at(x, y), -1.0f, 1.0f);
        return b > 0 ? mix(col, Col{1.0f, 1.0f, 0.9f}, 0.5f * b) : col * (1.0f + 0.45f * b);
    });
    // No glow and a solid fill: keyed drops pixels below its alpha limit and makes the rest
    // opaque, so a soft halo would end in a hard, dark fringe.
    drawPrompt(c, font, "PRESS SPACE TO PLAY AGAIN", 300.0f, 400.0f, 200.0f, 26.0f, 0.0f, 1.0f);
    return c;
}

// The application icon, drawn at SIZE pixels from one design laid out on a
// 32-unit square: shapes scale with the size, while the edge, the rim light and
// the stars keep pixel-sized detail so that no size is a blurred copy of another.
Canvas iconCanvas(int size) {
    const float k = 32.0f / float(size);   // design units per pixel
    // Grows with the square root of the size, so stars stay visible when small and do not swell
    // when large: about 0.64 pixels at size 16 and 2.5 at 256.
    const float starR = 0.9f * std::sqrt(float(size) / 32.0f);  // in pixels
    const ShuttlePose pose{17.5f, 16.5f, -0.42f, 0.5f, Trail::Flame, 8.0f};
    return render(size, size, 4, [&](float px, float py) {
        const float x = px * k, y = py * k;
        // Divided by k to turn design units into pixels, which keeps the edge and the rim line
        // equally thin at every size.
        const float d = sdRoundRect(x, y, 16.0f, 16.0f, 15.6f, 15.6f, 6.0f) / k;  // in pixels
        Px out;
        if (d < 0.5f) {
            float t = y / 32.0f;
            out = premul(mix(Col{0.07f, 0.10f, 0.30f}, Col{0.12f, 0.05f, 0.26f}, t), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
        over(out, premul(Col{0.35f, 0.55f, 1.0f}, 0.5f * std::clamp(1.0f - std::fabs(d + 1.0f), 0.0f, 1.0f)));
        static const V2 stars[] = {{6.5f, 7.5f}, {25.5f, 6.5f}, {8.5f, 24.5f}, {26.5f, 25.5f}, {20.5f, 4.5f}};
        for (const V2& s : stars) {
            float sd = std::hypot(x - s.x, y - s.y) / k;
            if (sd < starR) over(out, premul(Col{1, 1, 1}, 0.9f));
        }
        // Drawn inside the rounded square alone, so the nose and flame cannot stick out of the
        // icon.
        if (d < 0.0f) over(out, shuttleScene(pose, x, y));
        return out;
    });
}


// ---------------------------------------------------------------- PNG output

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    // Inverts on entry and again on return, so passing an earlier result as crc carries on over
    // further bytes.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, which applies the
        // polynomial without a branch.
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBE32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

void chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    putBE32(out, uint32_t(data.size()));
    // The checksum covers type and data but not the length, so the start is noted after the length
    // is written. type + 4 leaves out the string's terminating zero.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, crc32(out.data() + start, out.size() - start));
}

// Predicts from left, above and upper left, taking the one closest to a + b - c. For 10, 20 and 12
// the target is 18, so above wins with 20. Ties go to a, then b; decoders apply the same order, so
// it must stay.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// 8-bit RGBA with straight alpha. Each row takes the filter whose output has the
// smallest sum of magnitudes; no time or text chunks, so the bytes depend on the
// picture alone.
bool writePng(const std::string& path, const Canvas& c) {
    const size_t stride = size_t(c.w) * 4;
    std::vector<uint8_t> raw(stride * size_t(c.h));
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Px& s = c.at(x, y);
            uint8_t* q = &raw[size_t(y) * stride + size_t(x) * 4];
            const float a = std::clamp(s.a, 0.0f, 1.0f);
            q[3] = to8(a);
            if (q[3] == 0) continue;
            q[0] = to8(s.r / a);
            q[1] = to8(s.g / a);
            q[2] = to8(s.b / a);
        }
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> best, trial(stride);
    for (int y = 0; y < c.h; ++y) {
        const uint8_t* row = &raw[size_t(y) * stride];
        // Filters look at the unfiltered rows in raw, and the first row has zeros above it.
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        long bestSum = -1;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type < 5; ++type) {
            long sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                // The byte to the left is the same channel of the previous pixel, four bytes back,
                // or 0 at the start of a row.
                const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, cc = up && i >= 4 ? up[i - 4] : 0;
                const int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, cc);
                // Wraps modulo 256, which the decoder undoes by adding the prediction back.
                trial[i] = uint8_t(row[i] - pred);
                // Read as signed, so a difference of 255 counts as 1, a small step down.
                sum += std::abs(int(int8_t(trial[i])));
            }
            // On a tie the lower filter type stays, which keeps the choice the same on every run.
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                bestType = type;
                best = trial;
            }
        }
        // The format wants the filter's number in front of each row, so a row takes stride + 1
        // bytes.
        filtered.push_back(bestType);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }
    // The largest size the result can take. compress2 replaces it with the real size, to which the
    // buffer is then cut.
    uLongf zsize = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> z(zsize);
    if (compress2(z.data(), &zsize, filtered.data(), uLong(filtered.size()), 9) != Z_OK) return false;
    z.resize(zsize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    putBE32(ihdr, uint32_t(c.w));
    putBE32(ihdr, uint32_t(c.h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

bool save(const std::string& dir, const char* name, const Image& im) {
    std::string path = dir + "/" + name;
    if (!writeBmp(path, im)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.c_str(), im.w, im.h);
    return true;
}

bool savePng(const std::string& dir, const std::string& name, const Canvas& c) {
    std::string path = dir + "/" + name;
    if (!writePng(path, c)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.c_str(), c.w, c.h);
    return true;
}

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: artgen [--font PATH] OUTDIR\n"
                 "Draws Corvane's pictures (24-bit BMP) into OUTDIR:\n"
                 "  backdrop stars1 stars2 obstacle glide boost dive explosion start gameover icon\n"
                 "and the desktop icon at 16 32 48 64 128 256 pixels (PNG) into OUTDIR/icons.\n"
                 "Output is the same byte for byte on every run.\n"
                 "  --font PATH  bold TrueType face for the lettering\n"
                 "               (default /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        // A --font without a value fails this test and, because of its dash, the next one too, so
        // it ends in the usage message with status 2. A second OUTDIR goes the same way.
        if (a == "--font" && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    // With an error code passed in, failure does not throw. A folder that could not be made shows
    // up when the first picture cannot be saved.
    std::filesystem::create_directories(out, ec);
    Font font;
    if (!font.open(fontPath)) {
        std::fprintf(stderr, "artgen: cannot load font %s\n", fontPath.c_str());
        return 1;
    }

    const Rgb8 black{0, 0, 0}, rockKey{2, 2, 2};
    bool ok = true;
    // &= evaluates its right side even when ok is already false, so one failed file does not stop
    // the others; && would.
    ok &= save(out, "backdrop.bmp", backdrop());
    // The floor of 20 keeps the faintest part of a star well above the black background.
    ok &= save(out, "stars1.bmp", starLayer(0x5EED0001u, 52, 0.70f, 1.0f, 4, false, 20));
    ok &= save(out, "stars2.bmp", starLayer(0x5EED0002u, 78, 0.32f, 0.66f, 10, true, 20));

    std::vector<Rock> rocks = makeColumn();
    // The rock list is built once and shared, as this calls rockAt 100 * 600 * 16 = 960,000 times.
    ok &= save(out, "obstacle.bmp",
               keyed(render(100, 600, 4, [&](float x, float y) { return rockAt(rocks, x, y); }), rockKey, 0.12f,
                     {4, 3, 5}));

    const float shuttleScale = 0.88f;
    // The two zeros are placeholders that shuttleSprite replaces. The sprites share one scale, so
    // the shuttle keeps its size when the game swaps them.
    ok &= save(out, "glide.bmp", keyed(shuttleSprite({0, 0, 0.0f, shuttleScale}), black, 0.12f, {1, 1, 1}));
    ok &= save(out, "boost.bmp",
               keyed(shuttleSprite({0, 0, -0.48f, shuttleScale, Trail::Flame, 15.0f}), black, 0.12f, {1, 1, 1}));
    ok &= save(out, "dive.bmp", keyed(shuttleSprite({0, 0, 0.52f, shuttleScale, Trail::Smoke}), black, 0.12f, {1, 1, 1}));
    ok &= save(out, "explosion.bmp", keyed(render(70, 70, 4, explosionAt), rockKey, 0.12f, {4, 3, 3}));

    ok &= save(out, "start.bmp", flatten(startScreen(font), {}, true));
    // The nudge equals the lettering's shadow colour, so a pixel that rounds to black blends in
    // with the shadow.
    Image over = keyed(gameOverScreen(font), black, 0.3f, {8, 8, 12});
    // Makes sure the bottom-left pixel holds the key colour, whatever was drawn there.
    over.at(0, 599) = black;
    ok &= save(out, "gameover.bmp", over);
    // The window's icon: the 32-pixel desktop icon, transparent corners and all.
    if (writeBmpAlpha(out + "/icon.bmp", iconCanvas(32))) {
        std::printf("wrote %s/icon.bmp (32x32, with alpha)\n", out.c_str());
    } else {
        std::fprintf(stderr, "artgen: cannot write %s/icon.bmp\n", out.c_str());
        ok = false;
    }
    std::filesystem::create_directories(out + "/icons", ec);
    // Each size is rendered afresh from the design, not scaled from another.
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= savePng(out + "/icons", "corvane-" + std::to_string(size) + ".png", iconCanvas(size));
    return ok ? 0 : 1;
}
