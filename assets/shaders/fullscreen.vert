#version 330 core
// One triangle that covers the whole drawing area, for shaders that work per
// pixel (the terrain). Needs no vertex data: draw 3 vertices.

void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
