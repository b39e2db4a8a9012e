#pragma once
// The information box (caption "Information") the windows and programs raise: one way to show
// it, so the caption is written once. Most are informations; a few keep a warning's icon.
#include "link/message_sink.h"

inline void ShowInformation(IMessageSink& sink, const QString& text,
                            IMessageSink::Icon icon = IMessageSink::Icon::Information)
{
    sink.Show(kInformationCaption, text, icon);
}
