#pragma once

#include <QString>

// The script that brings a shown page up to date without reloading it, run in a world of the
// program's own (the page's scripts neither see nor change it). It parses the page before and
// after the edit and answers "reload" when the head or the list of scripts differs: scripts
// put into a document from a parsed one never run, so only a load shows them. Otherwise it
// morphs the live body into the new one and answers "updated":
//
// - children are walked in order; a new child whose markup equals a live child a few places
//   ahead keeps that live child, and the live children passed over are removed;
// - else a live child of the same tag, not a player (audio, video, iframe, embed, object,
//   script), takes the new attributes and has its own children morphed;
// - else the new child is copied in before the live one.
//
// A kept node is never moved: moving an iframe reloads it and moving a player pauses it. So
// an untouched player keeps playing, and the scroll position stays.
QString inPlaceUpdateScript(const QString &pageBefore, const QString &pageAfter);
