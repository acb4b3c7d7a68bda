// What one writes in the open stream: a message from the composer, one that failed sent again,
// and one's own message deleted. One message is on its way at a time. Only the web API's
// confirmation makes it sent; otherwise the entry keeps its text and its place, marked with why,
// and can go again.
import { useRef, useState } from 'react';
import { withCause } from '../../frame/api/failures';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import type { StreamEntry } from './stream_rules';
import type { MessageStream } from './useMessageStream';

interface SentEntry extends StreamEntry {
  content?: unknown;
}

// What a view tells the sending: how its messages are made, sent and deleted.
export interface SendingAdapter<T extends SentEntry> {
  // One's own new message, shown on its way.
  pending: (streamId: string, text: string) => T;
  // An entry of the list that this text sends again rather than making a second copy, if any.
  sameAs?: (list: T[], streamId: string, text: string) => T | null;
  deliver: (streamId: string, entry: T) => Promise<T>;
  // The id the unsent copy is known by after a failure (the entry's own by default).
  keptId?: (error: unknown, entry: T) => string;
  onSent?: (streamId: string, sent: T, text: string) => void;
  // After an entry left the list: the web API forgets what it had taken of it, if anything.
  forget: (id: string, entry: T | null) => void;
  streamOf: (entry: T) => string;
  failureLog: string;
}

export function useMessageSending<T extends SentEntry>(streamId: string | null, stream: MessageStream<T>, adapter: SendingAdapter<T>) {
  const [sending, setSending] = useState(false);
  const running = useRef(false);
  const latest = useRef(adapter);
  latest.current = adapter;

  const deliver = (forStream: string, entry: T) => {
    running.current = true;
    setSending(true);
    const text = String(entry.content ?? '');
    void (async () => {
      try {
        const sent = await latest.current.deliver(forStream, entry);
        stream.settle(forStream, entry.id, sent);
        latest.current.onSent?.(forStream, sent, text);
      } catch (error) {
        console.error(latest.current.failureLog, error);
        stream.fail(forStream, entry, latest.current.keptId?.(error, entry) ?? entry.id, withCause('Failed to send', error));
      } finally {
        running.current = false;
        setSending(false);
      }
    })();
  };

  // The composer's text; true when a send started.
  const send = useLatestCallback((raw: string): boolean => {
    const text = raw.trim();
    if (text === '' || streamId === null || running.current) return false;
    const again = latest.current.sameAs?.(stream.messages, streamId, text) ?? null;
    if (again) {
      stream.resend(again.id);
      deliver(streamId, again);
      return true;
    }
    const entry = latest.current.pending(streamId, text);
    stream.append(entry);
    deliver(streamId, entry);
    return true;
  });

  const retry = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    if (!entry?.error || running.current) return;
    const forStream = latest.current.streamOf(entry) || streamId;
    if (forStream === null) return;
    stream.resend(id);
    deliver(forStream, entry);
  });

  const remove = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    stream.remove(id);
    latest.current.forget(id, entry);
  });

  return { sending, send, retry, remove };
}
