#pragma once

namespace amorelle {

// The picture sizes, in pixels, that the game lays its pictures out for: drawn at any other size a
// picture is letterboxed, squeezed or misplaced. The content check holds every picture to them, within
// pictureSizeTolerance of each side.
namespace pictureSize {

// A background fills the view's height (its width is panned across): 1792 pixels make the stage's
// ten units of height, and the view at its narrowest is 828 pixels wide.
inline constexpr float backgroundHeight = 1792;
inline constexpr float backgroundMinWidth = 828;

// Every picture of a person (figure, faces, bodies, clothes, hair, accessories) is one size, so the
// layers fall on each other; 1300 pixels of figure make seven units of the stage.
inline constexpr float personWidth = 600;
inline constexpr float personHeight = 1300;

// A story item is shown square in a 360-pixel box, never enlarged past its own pixels without blur.
inline constexpr float itemMinSide = 320;

// The novel's tall poster on the menu tile and the episode panel, and the wide one of the resume panel.
inline constexpr float posterWidth = 720;
inline constexpr float posterHeight = 1033;
inline constexpr float widePosterWidth = 788;
inline constexpr float widePosterHeight = 400;

// How far a side may stray from its size, as a share of it.
inline constexpr float tolerance = 0.02f;

} // namespace pictureSize
} // namespace amorelle
