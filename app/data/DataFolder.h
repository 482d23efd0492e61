#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the agent's databases and files: --data-dir, else $ORDIVO_HOME, else
// $XDG_DATA_HOME/Ordivo. A missing (or empty) folder is made and filled from the installed assets;
// a folder with anything in it is never overwritten.
namespace DataFolder {

QString resolve(const QStringList& arguments);

// Installed assets: $ORDIVO_ASSETS, else <program folder>/../share/ordivo.
QString assetDir();

// Creates and fills the folder when needed; in a folder already in use, rolls back the writes a
// crash cut short (recuperaDatabase). False with a reason when the folder cannot be made.
bool prepare(const QString& dir, const QString& assets, QString* error);

// Rolls back in both databases any write that a crash cut short, before anything reads them (a
// reader cannot roll back the journal such a write leaves). False when a file could not be opened
// for it; that file's readers then report their own connection error.
bool recuperaDatabase(const QString& dir);

// The files a new data folder gets from the assets, those present in the asset folder.
QStringList deliveredFiles();

}
