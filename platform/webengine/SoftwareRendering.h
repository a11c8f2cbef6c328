#pragma once

// Lets Qt WebEngine start inside a program that set up no OpenGL, so that the program starts
// and idles without it and the preview composites in software; the two warnings Qt WebEngine
// prints for such a start, expected here, stay off the terminal. Call before the first view
// is made; later calls do nothing. A program that set the shared OpenGL contexts attribute
// keeps its OpenGL path.
void prepareSoftwareRendering();
