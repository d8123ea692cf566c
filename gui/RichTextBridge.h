#pragma once
// The styled-text model and Qt's text document, both ways. The rich-text editors work on a
// QTextDocument; what they hand on goes through the model, so that what they show is what
// the RTF writer stores and the stub shows. Lengths: 1440 twips to the inch, 96 pixels to
// the inch; font sizes in half-points.

#include "documents/RichText.h"

class QTextDocument;

namespace pakton {

TRichText DocumentToRichText(const QTextDocument& document);

// Replaces the document's contents (and clears its undo history).
void RichTextToDocument(const TRichText& text, QTextDocument& document);

// Takes a document through the model, dropping what the model cannot hold (numbered
// lists become bullets, pictures their placeholder, unknown formats go).
void NormalizeDocument(QTextDocument& document);

// Twips as the document's pixels and back.
double TwipsToPixels(int twips);
int PixelsToTwips(double pixels);

}  // namespace pakton
