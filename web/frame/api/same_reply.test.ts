import { describe, expect, it, vi } from 'vitest';
import { ReplyShapeError } from './read_reply';
import { replyOf } from './deadline';
import { sameReplyReader } from './same_reply';

const reply = (text: string) => replyOf(200, 'OK', text);

describe('a reply read again', () => {
  it('gives back the previous reading for the same text, and reads a changed one anew', async () => {
    const read = sameReplyReader();
    const decode = vi.fn((body: unknown) => ({ body }));
    const first = await read('/friends', reply('{"friends":[1]}'), decode);
    expect(await read('/friends', reply('{"friends":[1]}'), decode)).toBe(first);
    expect(decode).toHaveBeenCalledTimes(1);
    const changed = await read('/friends', reply('{"friends":[2]}'), decode);
    expect(changed).toStrictEqual({ body: { friends: [2] } });
    // Only the last reply is kept: the first text is read anew.
    expect(await read('/friends', reply('{"friends":[1]}'), decode)).not.toBe(first);
  });

  it('keeps each address apart', async () => {
    const read = sameReplyReader();
    const friends = await read('/friends', reply('[]'), (body) => ({ friends: body }));
    const conversations = await read('/dm/conversations', reply('[]'), (body) => ({ conversations: body }));
    expect(conversations).toStrictEqual({ conversations: [] });
    expect(await read('/friends', reply('[]'), () => 'read again')).toBe(friends);
  });

  it('fails a body that is not JSON as reading it as JSON does, and remembers nothing of it', async () => {
    const read = sameReplyReader();
    await expect(read('/friends', reply('{oops'), (body) => body)).rejects.toThrow(ReplyShapeError);
    expect(await read('/friends', reply('{"a":1}'), (body) => body)).toStrictEqual({ a: 1 });
  });
});
