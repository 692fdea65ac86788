<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AtomicFile</name>
    <message>
        <source>already exists</source>
        <translation>existiert bereits</translation>
    </message>
    <message>
        <source>changed on disk</source>
        <translation>wurde auf dem Datenträger geändert</translation>
    </message>
    <message>
        <source>is a symbolic link</source>
        <translation>ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation>ist keine normale Datei</translation>
    </message>
    <message>
        <source>couldn’t keep its owner and group: %1</source>
        <translation>Besitzer und Gruppe konnten nicht erhalten werden: %1</translation>
    </message>
    <message>
        <source>couldn’t keep its permissions: %1</source>
        <translation>Zugriffsrechte konnten nicht erhalten werden: %1</translation>
    </message>
    <message>
        <source>couldn’t keep its extended attributes: %1</source>
        <translation>Erweiterte Attribute konnten nicht erhalten werden: %1</translation>
    </message>
</context>
<context>
    <name>BackgroundChooser</name>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation>Farbe…</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Found %1</source>
        <translation>Gefunden: %1</translation>
    </message>
    <message>
        <source>None yet</source>
        <extracomment>Beside Auto while no image shows which colour it finds.</extracomment>
        <translation>Noch keine</translation>
    </message>
    <message>
        <source>The colour that counts as empty</source>
        <translation>Die Farbe, die als leer gilt</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>couldn’t crop the image</source>
        <translation>das Bild konnte nicht zugeschnitten werden</translation>
    </message>
    <message>
        <source>changed on disk; left as it is</source>
        <translation>wurde auf dem Datenträger geändert; unverändert gelassen</translation>
    </message>
    <message>
        <source>can’t be moved to the trash: %1; left as it is</source>
        <translation>kann nicht in den Papierkorb verschoben werden: %1; unverändert gelassen</translation>
    </message>
    <message>
        <source>already exists; use --overwrite to replace it</source>
        <translation>existiert bereits; --overwrite ersetzt die Datei</translation>
    </message>
    <message>
        <source>couldn’t write: %1</source>
        <translation>konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>already written in this run</source>
        <translation>in diesem Lauf bereits geschrieben</translation>
    </message>
    <message>
        <source>trimlet: The output folder “%1” does not exist or is no folder.</source>
        <translation>trimlet: Der Ausgabeordner „%1“ existiert nicht oder ist kein Ordner.</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>Exit-Status:</translation>
    </message>
    <message>
        <source>Every image was trimmed and written, or needed no trim.</source>
        <translation>Jedes Bild wurde zugeschnitten und geschrieben oder musste nicht zugeschnitten werden.</translation>
    </message>
    <message>
        <source>Report bugs at %1</source>
        <translation>Fehler melden unter %1</translation>
    </message>
    <message>
        <source>Trims the empty margins off images.</source>
        <translation>Schneidet die leeren Ränder von Bildern ab.</translation>
    </message>
    <message>
        <source>Trim the images at PATH without opening the window.</source>
        <translation>Die Bilder unter PATH zuschneiden, ohne das Fenster zu öffnen.</translation>
    </message>
    <message>
        <source>How far from empty a pixel must be to count as artwork, 0 to 100 (default 25).</source>
        <translation>Wie weit ein Pixel von leer entfernt sein muss, um als Motiv zu zählen, 0 bis 100 (Standard 25).</translation>
    </message>
    <message>
        <source>Write each trimmed image over its source.</source>
        <translation>Jedes zugeschnittene Bild über seine Quelle schreiben.</translation>
    </message>
    <message>
        <source>With --in-place: keep each source in the trash before replacing it; a source that can&apos;t be kept is left as it is.</source>
        <translation>Mit --in-place: jede Quelle vor dem Ersetzen im Papierkorb aufbewahren; eine Quelle, die sich nicht aufbewahren lässt, bleibt unverändert.</translation>
    </message>
    <message>
        <source>Report what would be trimmed; write nothing.</source>
        <translation>Melden, was zugeschnitten würde; nichts schreiben.</translation>
    </message>
    <message>
        <source>Replace files already at the new names (never symbolic links); without it they are left alone.</source>
        <translation>Dateien ersetzen, die schon unter den neuen Namen liegen (nie symbolische Links); ohne diese Option bleiben sie unberührt.</translation>
    </message>
    <message>
        <source>Report each image as one JSON object per line instead of the text lines.</source>
        <translation>Jedes Bild als ein JSON-Objekt pro Zeile melden statt in Textzeilen.</translation>
    </message>
    <message>
        <source>Image files and folders of images.</source>
        <translation>Bilddateien und Ordner mit Bildern.</translation>
    </message>
    <message>
        <source>--%1 only works with --trim.</source>
        <translation>--%1 wirkt nur zusammen mit --trim.</translation>
    </message>
    <message>
        <source>The tolerance must be a number from 0 to 100, not “%1”.</source>
        <translation>Die Toleranz muss eine Zahl von 0 bis 100 sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>--in-place and --output cannot be used together.</source>
        <translation>--in-place und --output können nicht zusammen verwendet werden.</translation>
    </message>
    <message>
        <source>--trash only works with --in-place.</source>
        <translation>--trash wirkt nur zusammen mit --in-place.</translation>
    </message>
    <message>
        <source>No PATH given: name the images or folders to trim.</source>
        <translation>Kein PATH angegeben: Nennen Sie die Bilder oder Ordner, die zugeschnitten werden sollen.</translation>
    </message>
    <message>
        <source>%1: %2; %3 not written</source>
        <translation>%1: %2; %3 nicht geschrieben</translation>
    </message>
    <message>
        <source>Run “trimlet --help” for the options.</source>
        <translation>„trimlet --help“ zeigt die Optionen.</translation>
    </message>
    <message>
        <source>trimlet: There is no display to show the window on; “trimlet --trim PATH...” trims without one.</source>
        <translation>trimlet: Es gibt keine Anzeige, auf der das Fenster erscheinen kann; „trimlet --trim PATH...“ schneidet auch ohne sie zu.</translation>
    </message>
    <message>
        <source>Keep N pixels around the artwork on every side, as far as the image reaches (default 0).</source>
        <translation>N Pixel rund um das Motiv auf jeder Seite behalten, soweit das Bild reicht (Standard 0).</translation>
    </message>
    <message>
        <source>What counts as empty besides transparency: white, auto (the colour the corners agree on) or a colour as #RRGGBB (default white).</source>
        <translation>Was außer Transparenz als leer gilt: white (Weiß), auto (die Farbe, in der die Ecken übereinstimmen) oder eine Farbe als #RRGGBB (Standard white).</translation>
    </message>
    <message>
        <source>Crop JPEG files without coding them again, so no kept pixel changes; their left and top edges then stay on the file’s 8- or 16-pixel grid.</source>
        <translation>JPEG-Dateien zuschneiden, ohne sie neu zu kodieren, sodass sich kein behaltenes Pixel ändert; ihr linker und oberer Rand bleiben dann auf dem 8- oder 16-Pixel-Raster der Datei.</translation>
    </message>
    <message>
        <source>The margin must be a whole number of pixels, 0 or more, not “%1”.</source>
        <translation>Der Rand muss eine ganze Zahl von Pixeln sein, 0 oder mehr, nicht „%1“.</translation>
    </message>
    <message>
        <source>The background must be white, auto or a colour as #RRGGBB, not “%1”.</source>
        <translation>Der Hintergrund muss white, auto oder eine Farbe als #RRGGBB sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>trimlet: The list of paths “%1” can’t be read: %2.</source>
        <translation>trimlet: Die Pfadliste „%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The command line was not understood, or its output folder or list is unusable.</source>
        <translation>Die Befehlszeile wurde nicht verstanden, oder ihr Ausgabeordner oder ihre Liste ist nicht nutzbar.</translation>
    </message>
    <message>
        <source>Also trim the paths listed in FILE, one a line; a FILE of - is standard input.</source>
        <translation>Auch die in FILE aufgeführten Pfade zuschneiden, einer je Zeile; FILE - ist die Standardeingabe.</translation>
    </message>
    <message>
        <source>With --files-from: the names in the list end with a NUL byte, not a new line, as find -print0 writes them.</source>
        <translation>Mit --files-from: Die Namen in der Liste enden mit einem NUL-Byte statt einem Zeilenumbruch, wie find -print0 sie schreibt.</translation>
    </message>
    <message>
        <source>Trim the images in the folders inside each folder too, at every depth; links to folders found there are not followed.</source>
        <translation>Auch die Bilder in den Ordnern innerhalb jedes Ordners zuschneiden, in jeder Tiefe; Links auf Ordner, die dort liegen, werden nicht verfolgt.</translation>
    </message>
    <message>
        <source>-0 only works with --files-from.</source>
        <translation>-0 wirkt nur zusammen mit --files-from.</translation>
    </message>
    <message>
        <source>trimlet: Couldn’t write to standard output: %1.</source>
        <translation>trimlet: In die Standardausgabe konnte nicht geschrieben werden: %1.</translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n files that are this command’s own outputs (NAME%1 beside NAME).</source>
        <translation>
            <numerusform>%n Datei übersprungen, die eine eigene Ausgabe dieses Befehls ist (NAME%1 neben NAME).</numerusform>
            <numerusform>%n Dateien übersprungen, die eigene Ausgaben dieses Befehls sind (NAME%1 neben NAME).</numerusform>
        </translation>
    </message>
    <message>
        <source>Standard output’s reader went away, as a pipe’s reader that has read enough does; the run stopped.</source>
        <translation>Der Leser der Standardausgabe ist fort, wie es der Leser einer Pipe tut, der genug gelesen hat; der Lauf wurde beendet.</translation>
    </message>
    <message>
        <source>Count specks as background when finding the artwork: groups of artwork pixels at most N pixels wide and high, 1 to 8, with no other artwork within N pixels. The pixels are not changed.</source>
        <translation>Staubkörner beim Finden des Motivs als Hintergrund zählen: Gruppen von Motivpixeln, höchstens N Pixel breit und hoch, 1 bis 8, ohne anderes Motiv im Abstand von N Pixeln. Die Pixel selbst bleiben unverändert.</translation>
    </message>
    <message>
        <source>The speck size must be a whole number of pixels from 1 to 8, not “%1”.</source>
        <translation>Die Größe der Staubkörner muss eine ganze Zahl von Pixeln von 1 bis 8 sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>no artwork; left as it is</source>
        <translation>kein Motiv; unverändert gelassen</translation>
    </message>
    <message>
        <source>would remove %1 %; left as it is</source>
        <translation>würde %1 % entfernen; unverändert gelassen</translation>
    </message>
    <message>
        <source>A file was skipped, a write failed, an image was left as it is by --max-remove, or no image was found.</source>
        <translation>Eine Datei wurde übersprungen, ein Schreiben schlug fehl, ein Bild wurde wegen --max-remove unverändert gelassen oder es wurde kein Bild gefunden.</translation>
    </message>
    <message>
        <source>Leave an image as it is when its trim would remove more than P % of its area, or when it has no artwork; the run then ends with status 1.</source>
        <translation>Ein Bild unverändert lassen, wenn der Zuschnitt mehr als P % seiner Fläche entfernen würde oder es kein Motiv hat; der Lauf endet dann mit Status 1.</translation>
    </message>
    <message>
        <source>The removal limit must be a whole number from 0 to 100, not “%1”.</source>
        <translation>Die Grenze fürs Entfernen muss eine ganze Zahl von 0 bis 100 sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>Add N pixels of background on every side of what is kept, past the image’s edges where needed, after the margin; N% is a share of its longer side. Transparent for an image with alpha, else the colour of --background.</source>
        <translation>N Pixel Hintergrund auf jeder Seite des Behaltenen hinzufügen, wo nötig über die Bildränder hinaus, nach dem Rand; N% ist ein Anteil seiner längeren Seite. Transparent bei einem Bild mit Alphakanal, sonst in der Farbe von --background.</translation>
    </message>
    <message>
        <source>The pad must be a whole number of pixels, 0 or more, or a percentage from 0% to 100%, not “%1”.</source>
        <translation>Die Auffüllung muss eine ganze Zahl von Pixeln sein, 0 oder mehr, oder ein Prozentsatz von 0% bis 100%, nicht „%1“.</translation>
    </message>
    <message>
        <source>After the trim, the margin and the pad, grow the canvas (never shrink it) to the aspect ratio W:H, the image centred, filled as --pad fills; 1:1 makes a square.</source>
        <translation>Nach Zuschnitt, Rand und Auffüllung die Leinwand auf das Seitenverhältnis W:H vergrößern (nie verkleinern), das Bild zentriert, gefüllt wie bei --pad; 1:1 ergibt ein Quadrat.</translation>
    </message>
    <message>
        <source>The shape must be two whole numbers above 0 as W:H, such as 1:1 or 4:5, not “%1”.</source>
        <translation>Die Form muss aus zwei ganzen Zahlen über 0 als W:H bestehen, etwa 1:1 oder 4:5, nicht „%1“.</translation>
    </message>
    <message>
        <source>--pad and --lossless cannot be used together: coded blocks cannot be padded.</source>
        <translation>--pad und --lossless können nicht zusammen verwendet werden: Kodierte Blöcke lassen sich nicht auffüllen.</translation>
    </message>
    <message>
        <source>--pad-to and --lossless cannot be used together: coded blocks cannot be padded.</source>
        <translation>--pad-to und --lossless können nicht zusammen verwendet werden: Kodierte Blöcke lassen sich nicht auffüllen.</translation>
    </message>
    <message>
        <source>Cut every image of one size to one rectangle, the union of what each would keep, so that a set&apos;s results line up; each file is read twice.</source>
        <translation>Jedes Bild einer Größe auf ein Rechteck zuschneiden, die Vereinigung dessen, was jedes behalten würde, sodass die Ergebnisse einer Reihe zueinander passen; jede Datei wird zweimal gelesen.</translation>
    </message>
    <message>
        <source>%1, %2, %3 in %4 s</source>
        <translation>%1, %2, %3 in %4 s</translation>
    </message>
    <message numerus="yes">
        <source>%n trimmed</source>
        <translation>
            <numerusform>%n zugeschnitten</numerusform>
            <numerusform>%n zugeschnitten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unchanged</source>
        <translation>
            <numerusform>%n unverändert</numerusform>
            <numerusform>%n unverändert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n fehlgeschlagen</numerusform>
            <numerusform>%n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2 files, %3 elapsed</source>
        <translation>%1 von %2 Dateien, %3 vergangen</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, noch etwa %1</translation>
    </message>
    <message>
        <source>written, but its times can’t be kept: %1</source>
        <translation>geschrieben, aber seine Zeiten lassen sich nicht behalten: %1</translation>
    </message>
    <message>
        <source>trimlet: Standard input can’t be read: %1.</source>
        <translation>trimlet: Die Standardeingabe lässt sich nicht lesen: %1.</translation>
    </message>
    <message>
        <source>Write the trimmed images into the existing folder DIR instead of next to their sources; a DIR of - is standard output, for the one PATH - (which implies it).</source>
        <translation>Die zugeschnittenen Bilder in den vorhandenen Ordner DIR schreiben statt neben ihre Quellen; ein DIR von - ist die Standardausgabe, für den einen PATH - (der sie mit sich bringt).</translation>
    </message>
    <message>
        <source>What a trimmed image&apos;s name adds to its source&apos;s (default -cropped); a folder&apos;s files named so beside their source are left out.</source>
        <translation>Was der Name eines zugeschnittenen Bildes an den seiner Quelle anhängt (Standard -cropped); Dateien eines Ordners, die so neben ihrer Quelle heißen, werden ausgelassen.</translation>
    </message>
    <message>
        <source>The suffix must be a part of a file name, not empty and without a /, not “%1”.</source>
        <translation>Das Suffix muss ein Teil eines Dateinamens sein, nicht leer und ohne /, nicht „%1“.</translation>
    </message>
    <message>
        <source>Give each file written its source’s modification time, so that an image trimmed in place keeps its own.</source>
        <translation>Jeder geschriebenen Datei die Änderungszeit ihrer Quelle geben, sodass ein an Ort und Stelle zugeschnittenes Bild seine eigene behält.</translation>
    </message>
    <message>
        <source>Decode and encode at most N images at once, and no image on more than N threads (default: one per core).</source>
        <translation>Höchstens N Bilder gleichzeitig decodieren und codieren, und kein Bild auf mehr als N Threads (Standard: einer je Kern).</translation>
    </message>
    <message>
        <source>The number of jobs must be a whole number, 1 or more, not “%1”.</source>
        <translation>Die Zahl der Aufträge muss eine ganze Zahl ab 1 sein, nicht „%1“.</translation>
    </message>
    <message>
        <source>Show no progress and no summary on the terminal; each image’s line and the errors stay.</source>
        <translation>Keinen Fortschritt und keine Zusammenfassung im Terminal zeigen; die Zeile jedes Bildes und die Fehler bleiben.</translation>
    </message>
    <message>
        <source>Name the file written at the end of each trimmed image’s line.</source>
        <translation>Am Ende der Zeile jedes zugeschnittenen Bildes die geschriebene Datei nennen.</translation>
    </message>
    <message>
        <source>--suffix and --in-place cannot be used together: --in-place keeps the name.</source>
        <translation>--suffix und --in-place können nicht zusammen verwendet werden: --in-place behält den Namen.</translation>
    </message>
    <message>
        <source>- reads one image from standard input and comes alone, without other PATHs or --files-from; --output - needs it.</source>
        <translation>- liest ein Bild von der Standardeingabe und steht allein, ohne weitere PATHs oder --files-from; --output - braucht es.</translation>
    </message>
    <message>
        <source>- writes the trimmed image to standard output, not with --in-place or --output DIR.</source>
        <translation>- schreibt das zugeschnittene Bild in die Standardausgabe, nicht mit --in-place oder --output DIR.</translation>
    </message>
    <message>
        <source>Environment:</source>
        <translation>Umgebung:</translation>
    </message>
    <message>
        <source>The memory budget of the window and of --trim, in megabytes: the decoded images and what their encoders need. Unset, the window’s is a quarter of the machine’s memory, at most 2 GiB, and --trim’s half of the memory available when it starts, never less than the window’s.</source>
        <translation>Das Speicherbudget des Fensters und von --trim, in Megabyte: die decodierten Bilder und was ihre Encoder brauchen. Ohne die Variable ist das des Fensters ein Viertel des Arbeitsspeichers, höchstens 2 GiB, und das von --trim die Hälfte des beim Start verfügbaren Speichers, nie weniger als das des Fensters.</translation>
    </message>
</context>
<context>
    <name>ControlsPanel</name>
    <message>
        <source>Trim tolerance</source>
        <translation>Toleranz beim Zuschneiden</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Ignore specks</source>
        <translation>Staub ignorieren</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>%1 px</source>
        <translation>%1 px</translation>
    </message>
</context>
<context>
    <name>CropModel</name>
    <message numerus="yes">
        <source>%n files couldn’t be opened.</source>
        <translation>
            <numerusform>%n Datei konnte nicht geöffnet werden.</numerusform>
            <numerusform>%n Dateien konnten nicht geöffnet werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>No supported images found.</source>
        <translation>Keine unterstützten Bilder gefunden.</translation>
    </message>
    <message>
        <source>Nothing to save.</source>
        <translation>Nichts zu speichern.</translation>
    </message>
    <message>
        <source>Couldn’t write to “%1”.</source>
        <translation>„%1“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>“%1” changed on disk and was reloaded.</source>
        <translation>„%1“ wurde auf dem Datenträger geändert und neu geladen.</translation>
    </message>
    <message>
        <source>“%1” changed on disk and couldn’t be opened again.</source>
        <translation>„%1“ wurde auf dem Datenträger geändert und konnte nicht erneut geöffnet werden.</translation>
    </message>
    <message numerus="yes">
        <source>“%1” has %n frames and they can’t all be written, so it was not saved.</source>
        <translation>
            <numerusform>„%1“ hat %n Einzelbild, das nicht geschrieben werden kann, und wurde daher nicht gespeichert.</numerusform>
            <numerusform>„%1“ hat %n Einzelbilder, die nicht alle geschrieben werden können, und wurde daher nicht gespeichert.</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1” can’t be moved to the trash. Replace it without a way back?</source>
        <translation>„%1“ kann nicht in den Papierkorb verschoben werden. Ohne Möglichkeit zur Wiederherstellung ersetzen?</translation>
    </message>
    <message>
        <source>Restored “%1”.</source>
        <translation>„%1“ wiederhergestellt.</translation>
    </message>
    <message>
        <source>The original of “%1” is no longer in the trash.</source>
        <translation>Das Original von „%1“ ist nicht mehr im Papierkorb.</translation>
    </message>
    <message>
        <source>“%1” changed since it was saved, so its original stays in the trash.</source>
        <translation>„%1“ wurde seit dem Speichern geändert, daher bleibt das Original im Papierkorb.</translation>
    </message>
    <message>
        <source>Couldn’t restore “%1”.</source>
        <translation>„%1“ konnte nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>“%1” can’t be saved: .%2 isn’t a format that can be written. End the name in one of %3.</source>
        <translation>„%1“ kann nicht gespeichert werden: .%2 ist kein Format, das geschrieben werden kann. Der Name muss auf eine dieser Endungen enden: %3.</translation>
    </message>
    <message>
        <source>“%1” already exists. Choose it again to replace it.</source>
        <translation>„%1“ ist schon vorhanden. Zum Ersetzen noch einmal wählen.</translation>
    </message>
    <message>
        <source>Saved “%1” (encoded again as %2; JPEG quality can only be kept in a JPEG).</source>
        <translation>„%1“ gespeichert (neu als %2 kodiert; die JPEG-Qualität bleibt nur in einem JPEG erhalten).</translation>
    </message>
    <message numerus="yes">
        <source>%n files were already in the queue.</source>
        <translation>
            <numerusform>%n Datei war schon in der Warteschlange.</numerusform>
            <numerusform>%n Dateien waren schon in der Warteschlange.</numerusform>
        </translation>
    </message>
    <message>
        <source>Trims away %1 % of the image</source>
        <translation>Schneidet %1 % des Bildes weg</translation>
    </message>
    <message>
        <source>No artwork found</source>
        <translation>Kein Motiv gefunden</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n images</source>
        <translation>
            <numerusform>%n Bild gespeichert</numerusform>
            <numerusform>%n Bilder gespeichert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n had nothing to trim</source>
        <translation>
            <numerusform>bei %n gab es nichts zuzuschneiden</numerusform>
            <numerusform>bei %n gab es nichts zuzuschneiden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n looked wrong and were left for you to check</source>
        <translation>
            <numerusform>%n sah nicht richtig aus und wurde zum Prüfen ausgelassen</numerusform>
            <numerusform>%n sahen nicht richtig aus und wurden zum Prüfen ausgelassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changed on disk and were reloaded</source>
        <translation>
            <numerusform>%n wurde auf dem Datenträger geändert und neu geladen</numerusform>
            <numerusform>%n wurden auf dem Datenträger geändert und neu geladen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n couldn’t be saved</source>
        <translation>
            <numerusform>%n konnte nicht gespeichert werden</numerusform>
            <numerusform>%n konnten nicht gespeichert werden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>cancelled with %n left as they were</source>
        <translation>
            <numerusform>abgebrochen, %n blieb unverändert</numerusform>
            <numerusform>abgebrochen, %n blieben unverändert</numerusform>
        </translation>
    </message>
    <message>
        <source>nothing in it counts as artwork</source>
        <translation>nichts darin zählt als Motiv</translation>
    </message>
    <message numerus="yes">
        <source>its %n frames can’t all be written, so it was not saved</source>
        <translation>
            <numerusform>sein %n Einzelbild kann nicht geschrieben werden, daher wurde es nicht gespeichert</numerusform>
            <numerusform>seine %n Einzelbilder können nicht alle geschrieben werden, daher wurde es nicht gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>changed on disk and couldn’t be opened again</source>
        <translation>auf dem Datenträger geändert und konnte nicht erneut geöffnet werden</translation>
    </message>
    <message numerus="yes">
        <source>%n names were taken already</source>
        <translation>
            <numerusform>%n Name war schon vergeben</numerusform>
            <numerusform>%n Namen waren schon vergeben</numerusform>
        </translation>
    </message>
    <message>
        <source>a file of that name already exists</source>
        <translation>eine Datei dieses Namens gibt es schon</translation>
    </message>
    <message numerus="yes">
        <source>Put back %n originals</source>
        <translation>
            <numerusform>%n Original wiederhergestellt</numerusform>
            <numerusform>%n Originale wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n couldn’t be put back</source>
        <translation>
            <numerusform>%n konnte nicht wiederhergestellt werden</numerusform>
            <numerusform>%n konnten nicht wiederhergestellt werden</numerusform>
        </translation>
    </message>
    <message>
        <source>the original is no longer in the trash</source>
        <translation>das Original ist nicht mehr im Papierkorb</translation>
    </message>
    <message>
        <source>changed since it was saved, so its original stays in the trash</source>
        <translation>seit dem Speichern geändert, daher bleibt das Original im Papierkorb</translation>
    </message>
</context>
<context>
    <name>DropZone</name>
    <message>
        <source>Transparent and white edges get trimmed to the artwork. Drop several images — or a folder — to queue them up.</source>
        <translation>Transparente und weiße Ränder werden bis zum Motiv abgeschnitten. Ziehen Sie mehrere Bilder – oder einen Ordner – hierher, um sie einzureihen.</translation>
    </message>
    <message>
        <source>Choose Images…</source>
        <translation>Bilder auswählen…</translation>
    </message>
    <message>
        <source>Drop images here</source>
        <translation>Bilder hierher ziehen</translation>
    </message>
</context>
<context>
    <name>FileDialogs</name>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Where should the new files go?</source>
        <translation>Wohin sollen die neuen Dateien?</translation>
    </message>
    <message>
        <source>Next to each image, its copy is named after it with “%1” added; in a folder, it keeps the image’s own name. No file that is there already is replaced.</source>
        <translation>Neben jedem Bild heißt seine Kopie wie das Bild mit angehängtem „%1“; in einem Ordner behält sie den Namen des Bildes. Keine Datei, die schon da ist, wird ersetzt.</translation>
    </message>
    <message>
        <source>Next to each image</source>
        <translation>Neben jedem Bild</translation>
    </message>
    <message>
        <source>Into a folder…</source>
        <translation>In einen Ordner…</translation>
    </message>
</context>
<context>
    <name>HeaderView</name>
    <message>
        <source>%1×%2</source>
        <translation>%1×%2</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message numerus="yes">
        <source>, %n frames</source>
        <translation>
            <numerusform>, %n Einzelbild</numerusform>
            <numerusform>, %n Einzelbilder</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, trimmed to %2</source>
        <translation>%1, zugeschnitten auf %2</translation>
    </message>
    <message>
        <source>can’t keep JPEG quality: %1</source>
        <translation>JPEG-Qualität kann nicht erhalten werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>, shared by %n images</source>
        <translation>
            <numerusform>, geteilt von %n Bild</numerusform>
            <numerusform>, geteilt von %n Bildern</numerusform>
        </translation>
    </message>
    <message>
        <source>can’t pad: %1</source>
        <translation>kann nicht aufgefüllt werden: %1</translation>
    </message>
</context>
<context>
    <name>ImageFile</name>
    <message>
        <source>the encoder failed</source>
        <translation>das Kodieren ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>couldn’t encode the image: %1</source>
        <translation>das Bild konnte nicht kodiert werden: %1</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>unreadable: %1</source>
        <translation>nicht lesbar: %1</translation>
    </message>
    <message>
        <source>damaged or incomplete image</source>
        <translation>beschädigtes oder unvollständiges Bild</translation>
    </message>
    <message>
        <source>larger than the decode limit</source>
        <translation>größer als die Dekodiergrenze</translation>
    </message>
    <message>
        <source>not an image</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>the image has %1 frames and they can’t all be written</source>
        <translation>das Bild hat %1 Einzelbilder, die nicht alle geschrieben werden können</translation>
    </message>
    <message>
        <source>it holds %1 images and only the first can be written again</source>
        <translation>die Datei enthält %1 Bilder, von denen nur das erste wieder geschrieben werden kann</translation>
    </message>
    <message>
        <source>not a JPEG file</source>
        <translation>keine JPEG-Datei</translation>
    </message>
    <message>
        <source>the area is not inside the image</source>
        <translation>der Bereich liegt nicht im Bild</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>the WebP encoder failed: %1</source>
        <translation>das Kodieren als WebP ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the image was already cropped</source>
        <translation>das Bild wurde bereits zugeschnitten</translation>
    </message>
</context>
<context>
    <name>ImagePreview</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>%1, %2, trimmed to %3</source>
        <translation>%1, %2, zugeschnitten auf %3</translation>
    </message>
    <message>
        <source>%1, %2, nothing to trim</source>
        <translation>%1, %2, nichts zuzuschneiden</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Trimlet Help</source>
        <translation>Trimlet-Hilfe</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>About Trimlet</source>
        <translation>Über Trimlet</translation>
    </message>
    <message>
        <source>Trimlet</source>
        <translation>Trimlet</translation>
    </message>
    <message>
        <source>%1 — Trimlet</source>
        <extracomment>%1 is the file name of the image shown.</extracomment>
        <translation>%1 – Trimlet</translation>
    </message>
    <message>
        <source>Trimlet %1</source>
        <translation>Trimlet %1</translation>
    </message>
    <message>
        <source>Trims the empty margins off images.

Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Schneidet die leeren Ränder von Bildern ab.

Freie Software unter der GNU General Public License, Version 3 oder später.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
</context>
<context>
    <name>MoreAppsMenu</name>
    <message>
        <source>&amp;More Apps</source>
        <translation>&amp;Weitere Apps</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 – %2</translation>
    </message>
</context>
<context>
    <name>OpeningView</name>
    <message>
        <source>Opening…</source>
        <translation>Wird geöffnet…</translation>
    </message>
    <message>
        <source>Opening “%1”…</source>
        <translation>„%1“ wird geöffnet…</translation>
    </message>
</context>
<context>
    <name>PadChooser</name>
    <message>
        <source>Pad</source>
        <translation>Auffüllen</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Background added on every side of what is kept, past the image’s edges where needed: transparent for an image with alpha, else the background colour.</source>
        <translation>Hintergrund, der auf jeder Seite des Behaltenen hinzukommt, wo nötig über die Bildränder hinaus: transparent bei einem Bild mit Alphakanal, sonst in der Hintergrundfarbe.</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Pad unit</source>
        <translation>Einheit der Auffüllung</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Quadrat</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigene</translation>
    </message>
    <message>
        <source>The canvas grows (never shrinks) to this aspect, what is kept centred on it.</source>
        <translation>Die Leinwand wächst (nie schrumpft sie) auf dieses Seitenverhältnis, das Behaltene zentriert darauf.</translation>
    </message>
    <message>
        <source>Custom shape</source>
        <translation>Eigene Form</translation>
    </message>
    <message>
        <source>W:H</source>
        <translation>B:H</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Aufruf: %1</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Kommandozeilenoptionen an.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt die Versionsinformation an.</translation>
    </message>
</context>
<context>
    <name>QueueDrawer</name>
    <message>
        <source>Queue</source>
        <translation>Warteschlange</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message numerus="yes">
        <source>%n saved of %1</source>
        <extracomment>The queue&apos;s counter: how many of all its images are saved.</extracomment>
        <translation>
            <numerusform>%n von %1 gespeichert</numerusform>
            <numerusform>%n von %1 gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Alle zeigen</translation>
    </message>
</context>
<context>
    <name>QueueGrid</name>
    <message>
        <source>All Images</source>
        <translation>Alle Bilder</translation>
    </message>
</context>
<context>
    <name>QueueListModel</name>
    <message>
        <source>%1, saved</source>
        <translation>%1, gespeichert</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation>Nicht gespeichert</translation>
    </message>
</context>
<context>
    <name>SaveJob</name>
    <message>
        <source>couldn’t crop the image</source>
        <translation>das Bild konnte nicht zugeschnitten werden</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Opening…</source>
        <translation>Wird geöffnet…</translation>
    </message>
    <message>
        <source>Opening %1 of %2…</source>
        <translation>%1 von %2 wird geöffnet…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message numerus="yes">
        <source>All %n images saved.</source>
        <translation>
            <numerusform>%n Bild gespeichert.</numerusform>
            <numerusform>Alle %n Bilder gespeichert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Saved %1 — next image ready.</source>
        <translation>%1 gespeichert – nächstes Bild bereit.</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Saving %1 of %2…</source>
        <translation>%1 von %2 wird gespeichert…</translation>
    </message>
</context>
<context>
    <name>StatusRow</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A file&apos;s name, and why it couldn&apos;t be opened.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Opening progress</source>
        <translation>Fortschritt beim Öffnen</translation>
    </message>
    <message>
        <source>Files that couldn’t be opened</source>
        <translation>Dateien, die nicht geöffnet werden konnten</translation>
    </message>
    <message>
        <source>Hide Files</source>
        <translation>Dateien ausblenden</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Dateien anzeigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Saving progress</source>
        <translation>Fortschritt beim Speichern</translation>
    </message>
</context>
<context>
    <name>TiffWriter</name>
    <message>
        <source>page %1 couldn’t be copied</source>
        <translation>Seite %1 konnte nicht kopiert werden</translation>
    </message>
    <message>
        <source>the file no longer holds the %1 pages it was read with</source>
        <translation>die Datei enthält nicht mehr die %1 Seiten, mit denen sie gelesen wurde</translation>
    </message>
    <message>
        <source>page %1 uses old-style JPEG compression, which can’t be copied</source>
        <translation>Seite %1 verwendet die alte JPEG-Kompression, die sich nicht kopieren lässt</translation>
    </message>
    <message>
        <source>page %1 holds images of its own, which can’t be copied</source>
        <translation>Seite %1 enthält eigene Bilder, die sich nicht kopieren lassen</translation>
    </message>
    <message>
        <source>the pages after the first couldn’t be read again</source>
        <translation>die Seiten nach der ersten konnten nicht erneut gelesen werden</translation>
    </message>
    <message>
        <source>libtiff couldn’t write the image</source>
        <translation>libtiff konnte das Bild nicht schreiben</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>the trash folder on its volume is not the user’s own</source>
        <translation>der Papierkorb auf ihrem Datenträger gehört nicht dem Benutzer</translation>
    </message>
    <message>
        <source>there is no trash on its volume</source>
        <translation>auf ihrem Datenträger gibt es keinen Papierkorb</translation>
    </message>
</context>
<context>
    <name>TrimPlan</name>
    <message>
        <source>the file’s coded blocks weren’t read</source>
        <translation>die kodierten Blöcke der Datei wurden nicht gelesen</translation>
    </message>
    <message>
        <source>the padded image would be more than %1 pixels wide or high</source>
        <translation>das aufgefüllte Bild wäre mehr als %1 Pixel breit oder hoch</translation>
    </message>
    <message>
        <source>the image’s pixels weren’t read</source>
        <translation>die Pixel des Bildes wurden nicht gelesen</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Open Download Page</source>
        <translation>Download-Seite öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Checking for updates</source>
        <translation>Suche nach Updates</translation>
    </message>
    <message>
        <source>Release notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Suche nach Updates…</translation>
    </message>
    <message>
        <source>A new version of Trimlet is available.</source>
        <translation>Eine neue Version von Trimlet ist verfügbar.</translation>
    </message>
    <message>
        <source>Trimlet %1 is available — you have %2.</source>
        <translation>Trimlet %1 ist verfügbar – Sie haben %2.</translation>
    </message>
    <message>
        <source>Trimlet is up to date.</source>
        <translation>Trimlet ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>You have Trimlet %1.</source>
        <translation>Sie haben Trimlet %1.</translation>
    </message>
    <message>
        <source>Trimlet could not check for updates.</source>
        <translation>Trimlet konnte nicht nach Updates suchen.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>The update address is not a secure (https) address.</source>
        <translation>Die Update-Adresse ist keine sichere (https-)Adresse.</translation>
    </message>
    <message>
        <source>The update server could not be reached. Check your network connection.</source>
        <translation>Der Update-Server war nicht erreichbar. Prüfen Sie Ihre Netzwerkverbindung.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Der Update-Server hat mit einem Fehler geantwortet (HTTP %1).</translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation>Die Update-Informationen konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The update information is larger than it may be.</source>
        <translation>Die Update-Informationen sind größer als erlaubt.</translation>
    </message>
    <message>
        <source>The update server did not answer in time.</source>
        <translation>Der Update-Server hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The update server sent Trimlet to an address it does not trust.</source>
        <translation>Der Update-Server hat Trimlet an eine Adresse verwiesen, der es nicht vertraut.</translation>
    </message>
</context>
<context>
    <name>WebLinks</name>
    <message>
        <source>Couldn’t open a web browser for “%1”.</source>
        <translation>Für „%1“ konnte kein Webbrowser geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>WindowActions</name>
    <message>
        <source>Open…</source>
        <translation>Öffnen…</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Ordner öffnen…</translation>
    </message>
    <message>
        <source>Save Over Original</source>
        <translation>Original überschreiben</translation>
    </message>
    <message>
        <source>Save as New…</source>
        <translation>Als neue Datei speichern…</translation>
    </message>
    <message>
        <source>Undo Save</source>
        <translation>Speichern rückgängig machen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Next Image</source>
        <translation>Nächstes Bild</translation>
    </message>
    <message>
        <source>Previous Image</source>
        <translation>Vorheriges Bild</translation>
    </message>
    <message>
        <source>Keep JPEG Quality</source>
        <translation>JPEG-Qualität erhalten</translation>
    </message>
    <message>
        <source>Remove the selected image (Delete)</source>
        <translation>Ausgewähltes Bild entfernen (Entf)</translation>
    </message>
    <message>
        <source>Actual Pixels</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Fitted View</source>
        <translation>Eingepasste Ansicht</translation>
    </message>
    <message>
        <source>Left Edge</source>
        <translation>Linke Kante</translation>
    </message>
    <message>
        <source>Top Edge</source>
        <translation>Obere Kante</translation>
    </message>
    <message>
        <source>Right Edge</source>
        <translation>Rechte Kante</translation>
    </message>
    <message>
        <source>Bottom Edge</source>
        <translation>Untere Kante</translation>
    </message>
    <message>
        <source>Save All Over Originals</source>
        <translation>Alle über Originale speichern</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Alle zeigen</translation>
    </message>
    <message>
        <source>Show all images (Ctrl+G)</source>
        <translation>Alle Bilder zeigen (Strg+G)</translation>
    </message>
    <message>
        <source>Save All as &amp;New…</source>
        <translation>Alle als &amp;neue Dateien speichern…</translation>
    </message>
    <message>
        <source>Undo Save All</source>
        <translation>Alle speichern rückgängig machen</translation>
    </message>
    <message>
        <source>Same Crop for All</source>
        <translation>Gleicher Zuschnitt für alle</translation>
    </message>
    <message>
        <source>Off while Pad or Shape is set: a JPEG cut in its coded blocks cannot be padded.</source>
        <translation>Aus, solange Auffüllen oder Form gesetzt ist: Ein in seinen kodierten Blöcken zugeschnittenes JPEG lässt sich nicht auffüllen.</translation>
    </message>
    <message>
        <source>Crop every image of one size to one rectangle that holds the artwork of them all</source>
        <translation>Jedes Bild einer Größe auf ein Rechteck zuschneiden, das das Motiv aller enthält</translation>
    </message>
</context>
</TS>
