#version 330 core
// The world's sprites: quads in world space cut from the atlas pages, which
// are layers of one array texture, so a whole frame of them is one draw.

layout(location = 0) in vec2 aPosition;  // world units
layout(location = 1) in vec3 aTexCoord;  // u, v, page
layout(location = 2) in vec4 aColour;    // premultiplied, multiplies the texel

uniform vec4 uTransform;  // clip = position * xy + zw: the camera

out vec3 vTexCoord;
out vec4 vColour;

void main() {
  gl_Position = vec4(aPosition * uTransform.xy + uTransform.zw, 0.0, 1.0);
  vTexCoord = aTexCoord;
  vColour = aColour;
}
