#pragma once

class QsciScintillaBase;

// The program's code editor settings sent to a plain QsciScintillaBase, message by message,
// without any of the program's code: the bare editor the benchmark compares against. It is
// built into the benchmark and into the bare window (ohe_floor), which links nothing of ours.
// The benchmark checks that the two editors answer the same to these settings.
void configureBareEditor(QsciScintillaBase &editor);
