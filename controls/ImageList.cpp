/*
 * Holds an ordered list of pictures numbered from 1. It also builds two preset lists from the
 * library's named assets, each picture loaded at a fixed size.
 */
#include "ImageList.h"

#include "Veneer.h"

ImageList::ImageList(QObject* parent) : QObject(parent) {}

QPixmap ImageList::picture(int index) const
{
    if (index < 1 || index > count())
        return {};
    return m_pictures.at(index - 1);
}

ImageList* ImageList::clothingIcons(QObject* parent, const QSize& listSize, const QSize& faceSize)
{
    auto* list = new ImageList(parent);
    // Each name adds three entries, two at the list size and one at the face size, so icon n lands
    // at 3n-2, 3n-1 and 3n. For example, jacket fills 7, 8 and 9.
    for (const char* name : {"shirt", "trousers", "jacket", "dress"}) {
        const QString n = QString::fromLatin1(name);
        list->add(Veneer::assetPixmap(n, listSize));
        list->add(Veneer::assetPixmap(n, listSize));
        list->add(Veneer::assetPixmap(n, faceSize));
    }
    return list;
}

ImageList* ImageList::menuFaces(QObject* parent, const QSize& size)
{
    auto* list = new ImageList(parent);
    for (const char* name : {"menu-normal", "menu-selected", "menu-disabled"})
        list->add(Veneer::assetPixmap(QString::fromLatin1(name), size));
    return list;
}
