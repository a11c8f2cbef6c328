#include "InPlaceUpdate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// How far ahead a match is looked for among the siblings: enough for an edit that adds or
// removes a few elements, small enough that each comparison stays cheap.
constexpr int LookAhead = 12;

const char Morph[] = R"JS(
(function (texts, lookAhead) {
  'use strict';
  if (!document.body)
    return 'reload';
  var parser = new DOMParser();
  var before = parser.parseFromString(texts[0], 'text/html');
  var after = parser.parseFromString(texts[1], 'text/html');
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
    case Node.ELEMENT_NODE: return 'e' + node.outerHTML;
    case Node.TEXT_NODE: return 't' + node.data;
    case Node.COMMENT_NODE: return 'c' + node.data;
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
      var a = fresh.attributes[j];
      if (live.getAttributeNS(a.namespaceURI, a.localName) !== a.value)
        live.setAttributeNS(a.namespaceURI, a.name, a.value);
    }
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
          cursor.data = f.data;
        }
        cursor = cursor.nextSibling;
      } else {
        live.insertBefore(document.importNode(f, true), cursor);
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

QString inPlaceUpdateScript(const QString &pageBefore, const QString &pageAfter)
{
    // JSON is a JavaScript literal: the texts arrive as strings whatever they hold.
    const QByteArray texts =
        QJsonDocument(QJsonArray{pageBefore, pageAfter}).toJson(QJsonDocument::Compact);
    // One pass over the placeholders: a "%2" in the user's text stays as it is.
    return QString::fromLatin1(Morph).arg(QString::fromUtf8(texts), QString::number(LookAhead));
}
