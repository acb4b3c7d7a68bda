// A list that is fetched again and again (the friends, the conversations) usually comes back as
// the very text it came as last time. Reading that text gives the same records every time, so
// the previous reading is handed back as it is: the same objects, which nothing downstream has
// to compare or draw again. Only the last reply of each address is remembered.
import type { ApiReply } from './deadline';

export function sameReplyReader() {
  const last = new Map<string, { text: string; value: unknown }>();
  return async function read<T>(address: string, reply: Pick<ApiReply, 'text' | 'json'>, decode: (body: unknown) => T): Promise<T> {
    const kept = last.get(address);
    if (kept !== undefined && kept.text === reply.text) return kept.value as T;
    const value = decode(await reply.json());
    last.set(address, { text: reply.text, value });
    return value;
  };
}
