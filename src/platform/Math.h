/*
 * Provides small value types for positions, colours and rectangles, with component-wise arithmetic
 * and exact float comparison. The operators on Vec2, Vec3 and Color are what lerp needs to blend
 * them. Colour components are not clamped until channelByte turns one into a byte.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace amorelle {

struct Vec2 {
    float x = 0, y = 0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend bool operator==(Vec3, Vec3) = default;
};

// Components from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // Reads the low 24 bits as red, green and blue: 0xFF8000 gives 1, 128/255 (about 0.502) and 0.
    static Color rgb(unsigned hex, float alpha = 1) {
        return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha};
    }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    // Components may go negative here, which lerp relies on when a value falls.
    friend Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    friend Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend bool operator==(Color, Color) = default;
};

// A component as the byte the renderers hand to SDL, clamped to 0-255.
inline uint8_t channelByte(float value) {
    // Rounds to nearest after clamping: 0.5 gives 127.5 and so 128, and 1.2 gives 255.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// Axis-aligned, y up, from its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(Rect, Rect) = default;
};

template <typename T> T lerp(const T& from, const T& to, float t) {
    // t is not limited to 0 to 1: from 10 to 20, 1.5 gives 25.
    return from + (to - from) * t;
}

} // namespace amorelle
