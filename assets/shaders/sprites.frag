#version 330 core

uniform sampler2DArray uPages;

in vec3 vTexCoord;
in vec4 vColour;
out vec4 fragColour;

void main() {
  fragColour = texture(uPages, vTexCoord) * vColour;
}
