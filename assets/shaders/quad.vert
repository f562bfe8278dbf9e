#version 330 core
// Textured quads in world space (the overview picture, later sprites): one
// vertex buffer per texture, refilled every frame.

layout(location = 0) in vec2 aPosition;   // world units
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColour;     // premultiplied, multiplies the texel

uniform vec4 uTransform;  // clip = position * xy + zw: the camera

out vec2 vTexCoord;
out vec4 vColour;

void main() {
  gl_Position = vec4(aPosition * uTransform.xy + uTransform.zw, 0.0, 1.0);
  vTexCoord = aTexCoord;
  vColour = aColour;
}
