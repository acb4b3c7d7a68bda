// The times a message row shows: its clock on a continuation, and the day and clock in a header.

// The locale's formats, made once each: every drawn row of a long list shows a time, and a date
// method with options builds a new format at each call.
const formats = new Map<string, Intl.DateTimeFormat>();
function format(kind: 'clock' | 'day', locale: string | undefined): Intl.DateTimeFormat {
  const key = `${kind} ${locale ?? ''}`;
  let made = formats.get(key);
  if (!made) {
    made = new Intl.DateTimeFormat(locale, kind === 'clock' ? { hour: '2-digit', minute: '2-digit' } : { month: 'short', day: 'numeric' });
    formats.set(key, made);
  }
  return made;
}

export function clockText(date: Date, locale?: string): string {
  return format('clock', locale).format(date);
}

// "Today at 14:05", else "Mar 3 at 14:05"; an unreadable value gives an empty text.
export function formatChatTime(iso: string, now: Date = new Date(), locale?: string): string {
  const date = new Date(iso);
  if (typeof iso !== 'string' || Number.isNaN(date.getTime())) return '';
  const sameDay = date.getFullYear() === now.getFullYear() && date.getMonth() === now.getMonth() && date.getDate() === now.getDate();
  const time = clockText(date, locale);
  if (sameDay) return `Today at ${time}`;
  return `${format('day', locale).format(date)} at ${time}`;
}
