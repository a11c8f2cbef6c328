/*
 * Builds the script that turns the page shown in the view into its edited version in place. The
 * script's text is a raw JavaScript literal with two placeholders, and inPlaceUpdateScript fills
 * them with the texts before and after the edit and with the look-ahead count. The script parses
 * both texts itself, so the caller passes only the two texts and the number. The caller then runs
 * the result in the page and reads back "reload" or "updated". The look-ahead bounds each sibling
 * search in both directions, so one pass over the children costs at most about twelve key
 * comparisons per child.
 */
#include "InPlaceUpdate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// How far ahead a match is looked for among the siblings: enough for an edit that adds or
// removes a few elements, small enough that each comparison stays cheap.
constexpr int LookAhead = 12;

// Keys are cached per node in a Map for the length of one morphChildren call. The prefixes keep a
// text and an element with equal markup apart. Live and parsed keys both go through inert, so they
// compare alike. For example, with live [A,B,C] and new [A,X,B,C], A matches. X finds no match
// among B and C, but B's key turns up just after X among the new children, so X is copied in
// before B. B and C then match. Any live child left past the cursor at the end is removed.
// syncAttributes walks the live attribute list backwards because removing an attribute shifts that
// list.
const char Morph[] = R"JS(
(function (texts, lookAhead) {
  'use strict';
  if (!document.body)
    return 'reload';
  // A media element, once made, stays in memory with its whole document until the page goes,
  // also when it was only parsed here: two copies of the post for every update. So the texts
  // are parsed with their audio and video tags renamed, and a renamed element becomes a real
  // one only when it is copied into the page. Keys compare both sides renamed; what goes
  // into the page from a parsed text gets the names back (asWritten).
  var inertTag = /<(\/?)(audio|video)(?=[\s\/>])/gi, inertBack = /<(\/?)ostrel-inert-(audio|video)/gi;
  var renamedIn = /<\/?ostrel-inert-(audio|video)/i;
  function inert(text) { return text.replace(inertTag, '<$1ostrel-inert-$2'); }
  function asWritten(text) { return text.replace(inertBack, '<$1$2'); }
  var parser = new DOMParser();
  var before = parser.parseFromString(inert(texts[0]), 'text/html');
  var after = parser.parseFromString(inert(texts[1]), 'text/html');
  function scripts(doc) {
    return Array.prototype.map.call(doc.querySelectorAll('script'), function (s) {
      return s.outerHTML;
    }).join('\u0000');
  }
  if (before.head.outerHTML !== after.head.outerHTML || scripts(before) !== scripts(after) ||
      !after.body)
    return 'reload';

  var players = /^(AUDIO|VIDEO|IFRAME|EMBED|OBJECT|SCRIPT|FRAME|FRAMESET)$/;
  function keyOf(node) {
    switch (node.nodeType) {
    case Node.ELEMENT_NODE: return 'e' + inert(node.outerHTML);
    case Node.TEXT_NODE: return 't' + inert(node.data);
    case Node.COMMENT_NODE: return 'c' + inert(node.data);
    default: return 'o' + node.nodeType + node.nodeName;
    }
  }
  function keys() {
    var known = new Map();
    return function (node) {
      var key = known.get(node);
      if (key === undefined) {
        key = keyOf(node);
        known.set(node, key);
      }
      return key;
    };
  }
  function syncAttributes(live, fresh) {
    for (var i = live.attributes.length - 1; i >= 0; --i) {
      var old = live.attributes[i];
      if (!fresh.hasAttributeNS(old.namespaceURI, old.localName))
        live.removeAttributeNode(old);
    }
    for (var j = 0; j < fresh.attributes.length; ++j) {
      var a = fresh.attributes[j], value = asWritten(a.value);
      if (live.getAttributeNS(a.namespaceURI, a.localName) !== value)
        live.setAttributeNS(a.namespaceURI, a.name, value);
    }
  }
  // A copy of a parsed node for the page, with real players and the texts as written.
  function adopt(node) {
    var copy = document.importNode(node, true);
    var walker = document.createTreeWalker(copy, NodeFilter.SHOW_ALL), n, renamed = [];
    for (n = copy; n; n = walker.nextNode()) {
      if (n.nodeType === Node.ELEMENT_NODE) {
        for (var i = 0; i < n.attributes.length; ++i) {
          var a = n.attributes[i];
          if (renamedIn.test(a.value))
            a.value = asWritten(a.value);
        }
        if (/^ostrel-inert-(audio|video)$/.test(n.localName))
          renamed.push(n);
      } else if (n.nodeType === Node.TEXT_NODE || n.nodeType === Node.COMMENT_NODE) {
        if (renamedIn.test(n.data))
          n.data = asWritten(n.data);
      }
    }
    renamed.forEach(function (element) {
      var real = document.createElement(element.localName.slice('ostrel-inert-'.length));
      for (var i = 0; i < element.attributes.length; ++i) {
        var a = element.attributes[i];
        real.setAttributeNS(a.namespaceURI, a.name, a.value);
      }
      while (element.firstChild)
        real.appendChild(element.firstChild);
      if (element === copy)
        copy = real;
      else
        element.parentNode.replaceChild(real, element);
    });
    return copy;
  }
  function morphable(live, fresh) {
    if (!live || live.nodeType !== fresh.nodeType || live.nodeName !== fresh.nodeName)
      return false;
    if (fresh.nodeType === Node.TEXT_NODE || fresh.nodeType === Node.COMMENT_NODE)
      return true;
    return fresh.nodeType === Node.ELEMENT_NODE && live.namespaceURI === fresh.namespaceURI &&
           !players.test(fresh.nodeName);
  }
  function morphChildren(live, fresh) {
    var liveKey = keys(), freshKey = keys();
    var cursor = live.firstChild;
    for (var f = fresh.firstChild; f; f = f.nextSibling) {
      var key = freshKey(f), match = null, i, probe;
      for (probe = cursor, i = 0; probe && i < lookAhead; probe = probe.nextSibling, ++i) {
        if (liveKey(probe) === key) {
          match = probe;
          break;
        }
      }
      if (match) {
        while (cursor !== match) {
          var passed = cursor;
          cursor = cursor.nextSibling;
          live.removeChild(passed);
        }
        cursor = match.nextSibling;
        continue;
      }
      // A new child in front of a live one that comes later unchanged is an insertion: the
      // live one is kept for its match rather than morphed into the new child.
      var inserted = false;
      if (cursor) {
        for (probe = f.nextSibling, i = 0; probe && i < lookAhead; probe = probe.nextSibling, ++i) {
          if (freshKey(probe) === liveKey(cursor)) {
            inserted = true;
            break;
          }
        }
      }
      if (!inserted && morphable(cursor, f)) {
        if (f.nodeType === Node.ELEMENT_NODE) {
          syncAttributes(cursor, f);
          morphChildren(cursor, f);
        } else {
          cursor.data = asWritten(f.data);
        }
        cursor = cursor.nextSibling;
      } else {
        live.insertBefore(adopt(f), cursor);
      }
    }
    while (cursor) {
      var rest = cursor;
      cursor = cursor.nextSibling;
      live.removeChild(rest);
    }
  }
  syncAttributes(document.body, after.body);
  morphChildren(document.body, after.body);
  return 'updated';
})(%1, %2)
)JS";

} // namespace

// Returns the script to run in the page. %1 becomes a JSON array of the two texts, read by the
// script as texts[0] and texts[1], and %2 becomes LookAhead. An empty text still yields a valid
// string literal. The script then answers "reload" only if the document has no body or the edit
// changes the head, the scripts, or the body's presence. The JSON is encoded as UTF-8 and decoded
// back, so characters outside Latin-1 survive, while the script's own text is plain ASCII read as
// Latin-1.
QString inPlaceUpdateScript(const QString &pageBefore, const QString &pageAfter)
{
    // JSON is a JavaScript literal: the texts arrive as strings whatever they hold.
    const QByteArray texts =
        QJsonDocument(QJsonArray{pageBefore, pageAfter}).toJson(QJsonDocument::Compact);
    // One pass over the placeholders: a "%2" in the user's text stays as it is.
    return QString::fromLatin1(Morph).arg(QString::fromUtf8(texts), QString::number(LookAhead));
}
