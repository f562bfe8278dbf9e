#version 330 core

uniform sampler2D uImage;

in vec2 vTexCoord;
in vec4 vColour;
out vec4 fragColour;

void main() {
  fragColour = texture(uImage, vTexCoord) * vColour;
}
