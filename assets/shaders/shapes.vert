#version 330 core
// Flat-coloured triangles in world space (markings, bars, fog, territory).
// A vertex sits at its centre-line point moved along its offset direction,
// so a line's width is set when drawing: in world units, or in screen pixels
// when the line unit is divided by the zoom.

layout(location = 0) in vec2 aPosition;  // world units
layout(location = 1) in vec2 aNormal;
layout(location = 2) in float aOffset;   // line units along aNormal
layout(location = 3) in vec4 aColour;    // premultiplied

uniform vec4 uTransform;  // clip = position * xy + zw: the camera
uniform float uLineUnit;  // world units per line unit

out vec4 vColour;

void main() {
  vec2 world = aPosition + aNormal * (aOffset * uLineUnit);
  gl_Position = vec4(world * uTransform.xy + uTransform.zw, 0.0, 1.0);
  vColour = aColour;
}
