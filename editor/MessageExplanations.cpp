/*
 * Maps a message table index to a fixed German text that tells the theme's author where the
 * message appears or what the entry controls. The texts sit in one constant array, and a single
 * bounds-checked lookup reads from it. The messages page calls that lookup once per row while it
 * builds its grid.
 */
#include "editor/MessageExplanations.h"

#include <array>

#include "documents/UlayoutEx.h"

namespace pakton {

namespace {

// The position in this list is the link to the message table: the page puts entry n beside the
// default text and the user's text of the same index n. An entry added, removed or moved here must
// therefore match the table, or all explanations between the old and new place describe the wrong
// message. The array's size comes from kMessageCount, so too many texts fail to compile, while too
// few compile and leave empty views at the end.
constexpr std::array<std::string_view, kMessageCount> kExplanations{
    "Titel des Dialogs",
    "Hinweis zum Passwortfeld",
    "Hinweis zur Schaltfläche, die das Passwort im Klartext oder verdeckt zeigt",
    "Hinweis zur Schaltfläche für die Auswahl des Zielverzeichnisses",
    "Hinweis zum Feld des Zielverzeichnisses",
    "Hinweis zur Schaltfläche, die die gesprochene Nachricht abspielt",
    "Hinweis zur OK-Schaltfläche",
    "Hinweis zur Abbruch-Schaltfläche",
    "Hinweis zum Internet-Link",
    "Meldung bei falschem Passwort oder Schlüssel",
    "Meldung, wenn das Datenpaket gültig signiert ist",
    "Statuszeile während des Entschlüsselns",
    "Statuszeile während der Initialisierung",
    "Meldung bei falschem Dateiformat oder beschädigter Datei",
    "Meldung bei einem allgemeinen Anwendungsfehler",
    "Statuszeile bei länger dauernden Aktionen",
    "Meldung, wenn das Entschlüsseln fehlgeschlagen ist",
    "Meldung, wenn die Dateien entschlüsselt wurden",
    "Statuszeile während des Entpackens",
    "Beschriftung des Zielverzeichnisses im Installationsmodus",
    "Meldung, wenn kein Passwort eingegeben wurde",
    "Frage, ob dem Besitzer des Zertifikates vertraut wird",
    "Titel des Frage-Dialogs",
    "Beschriftung der OK-Schaltfläche nach dem Entschlüsseln",
    "Überschrift einer vertraulichen Nachricht",
    "Titel des Dialogs zur Auswahl des Zielverzeichnisses",
    "Hinweis zur Import-Schaltfläche",
    "Titel des Dialogs zur Auswahl einer Schlüsseldatei",
    "Dateifilter des Dialogs zur Auswahl einer Schlüsseldatei (Beschreibung|Muster)",
    "Meldung, wenn keine gültigen Schlüsseldaten gefunden wurden",
    "Hinweis zur OK-Schaltfläche, während eine Nachricht gezeigt wird",
    "Hinweis zur Abbruch-Schaltfläche, während eine Nachricht gezeigt wird",
    "Warnung, wenn die digitale Signatur ungültig ist",
    "Titel des Warnungs-Dialogs",
    "Hinweis zur Schaltfläche, die die Dateien im Dateimanager zeigt",
    "Beschriftung der OK-Schaltfläche, wenn eine Antwort erstellt werden kann",
    "Hinweis zur OK-Schaltfläche, wenn eine Antwort erstellt werden kann",
    "Hinweis zum Passwortfeld, wenn eine Antwort erstellt werden kann",
    "Statuszeile, während die Antwort erstellt wird",
    "Titel der Kopfzeile im Antwortmodus",
    "Meldung, wenn die Antwort erstellt wurde",
    "Meldung, wenn die Antwort nicht erstellt werden konnte",
    "Frage nach erstellter Antwort, ob der Speicherort gezeigt werden soll",
    "Beschriftung der Abbruch-Schaltfläche nach dem Entschlüsseln oder der Antwort",
    "Steuerung: E-Mail-Adresse für Antworten (\"no\" für keine)",
    "Steuerung: Betreff der Antwort-E-Mail (\"no\" für keinen)",
    "Steuerung: \"ZIP\" packt Antworten in ein ZIP-Archiv, sonst entsteht eine .qlvp-Datei",
    "Fehlermeldung falls kein MAPI E-Mail Client vorhanden ist!",
    "Steuerung: Adresse, die ein Klick auf das Logo öffnet (\"no\" für keine)",
    "Steuerung: Adresse, die die Hilfe-Schaltfläche öffnet (\"no\" für keine)",
    "Steuerung: Steuerwörter, getrennt durch # (NODOT, NOAUTOHELP, TODESK, EXPLORE)",
};

}  // namespace

// Index 0 gives the dialog title, which the grid numbers as row 1; index 50 gives the control
// words, and -1 or 51 gives an empty view. The views point to string literals, so callers may keep
// them for as long as the program runs.
std::string_view MessageExplanation(int index) {
  if (index < 0 || index >= kMessageCount) return {};
  return kExplanations[static_cast<size_t>(index)];
}

}  // namespace pakton
