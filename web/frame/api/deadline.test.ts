import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stall } from '../testing/api_fakes';
import { bodyBytes, deadlineFor, LARGE_BODY_BYTES, REQUEST_DEADLINE_MS, requestKeepingBody, requestWithDeadline, type FetchLike } from './deadline';

describe('the deadline of a request', () => {
  it.each([
    ['a read', 0, 30_000],
    ['128 KiB', 131_072, 31_000],
    ['an upload part of 25 MiB', 26_214_400, 230_000],
  ])('%s (%i bytes) gets %i ms', (_name, bytes, ms) => {
    expect(deadlineFor(bytes)).toBe(ms);
  });

  it('counts what a body sends', () => {
    const form = new FormData();
    form.append('version', '1.2');
    form.append('file', new Blob([new Uint8Array(1000)]), 'l.exe');
    expect([bodyBytes(undefined), bodyBytes('{"a":1}'), bodyBytes(new Blob([new Uint8Array(7)])), bodyBytes(form)]).toEqual([0, 7, 7, 1003]);
  });
});

describe('a request with its deadline', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const url = 'https://api.test/api/apps';

  // A fetch whose reply never comes, or whose body never ends.
  const hungFetch = () => {
    const seen: AbortSignal[] = [];
    const fetch: FetchLike = (_input, init) => {
      seen.push(init?.signal as AbortSignal);
      return stall(init?.signal);
    };
    return { fetch, seen };
  };
  const hungBody = (): FetchLike => async () => new Response(new ReadableStream({ start() {} }), { status: 200 });
  // A large body announced by its length, of which nothing comes.
  const hungLargeBody = (): FetchLike => async () => new Response(new ReadableStream({ start() {} }), { status: 200, headers: { 'Content-Length': String(LARGE_BODY_BYTES * 4) } });
  // An engine that ignores the abort altogether.
  const deafFetch: FetchLike = () => new Promise(() => undefined);

  it.each([
    ['no reply', () => hungFetch().fetch, requestWithDeadline],
    ['a reply whose body never ends', hungBody, requestWithDeadline],
    ['a reply whose body, kept unread, never ends', hungBody, requestKeepingBody],
    ['a reply whose large body never ends', hungLargeBody, requestWithDeadline],
    ['an engine that never gives up', () => deafFetch, requestWithDeadline],
  ])('%s ends when the deadline passes, with the page\'s words', async (_name, make, request) => {
    const settled = request(make(), url, {}, { deadlineMs: REQUEST_DEADLINE_MS }).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(REQUEST_DEADLINE_MS - 1);
    let done = false;
    void settled.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await settled).toMatchObject({ kind: 'unreachable', reason: 'timeout', message: 'The web service did not answer within 30 seconds. Try again later.' });
  });

  it('the request itself is aborted at the deadline', async () => {
    const { fetch, seen } = hungFetch();
    const settled = requestWithDeadline(fetch, url, {}, { deadlineMs: 1000 }).catch(() => undefined);
    await vi.advanceTimersByTimeAsync(1000);
    await settled;
    expect(seen[0].aborted).toBe(true);
  });

  it("the caller's signal cancels it, and one already aborted sends nothing", async () => {
    const { fetch, seen } = hungFetch();
    const stop = new AbortController();
    const settled = requestWithDeadline(fetch, url, {}, { deadlineMs: 1000, signal: stop.signal }).catch((error: unknown) => error);
    stop.abort();
    expect(await settled).toMatchObject({ kind: 'cancelled', message: 'The request was cancelled.' });
    expect(seen[0].aborted).toBe(true);
    await expect(requestWithDeadline(fetch, url, {}, { deadlineMs: 1000, signal: stop.signal })).rejects.toMatchObject({ kind: 'cancelled' });
    expect(seen).toHaveLength(1);
  });

  it.each([
    ['a failed fetch is a service out of reach', new TypeError('Failed to fetch'), { kind: 'unreachable', reason: 'network', message: 'The web service cannot be reached. Check the connection and try again.' }],
    ["anything else is not the network's and passes unchanged", new Error('Refused by policy'), { message: 'Refused by policy' }],
  ])('%s', async (_name, thrown, expected) => {
    const fetch: FetchLike = () => Promise.reject(thrown);
    await expect(requestWithDeadline(fetch, url, {}, { deadlineMs: 1000 })).rejects.toMatchObject(expected);
  });

  it('a reply in time is read whole and leaves no timer behind', async () => {
    const fetch: FetchLike = async () => new Response('{"apps":[]}', { status: 200, statusText: 'OK' });
    const reply = await requestWithDeadline(fetch, url, {}, { deadlineMs: 1000 });
    expect([reply.ok, reply.status, await reply.json()]).toEqual([true, 200, { apps: [] }]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('reads a large body, taken in as a Blob, to the very text, characters of several bytes and all', async () => {
    const text = JSON.stringify({ apps: Array.from({ length: 8000 }, (_, i) => ({ id: `t${i}`, name: `Żółw ${i} 🐢 ゲーム` })) });
    const bytes = new TextEncoder().encode(text);
    expect(bytes.length).toBeGreaterThan(LARGE_BODY_BYTES);
    // Delivered in pieces that cut characters in two.
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (let at = 0; at < bytes.length; at += 4093) controller.enqueue(bytes.subarray(at, at + 4093));
        controller.close();
      },
    });
    const fetch: FetchLike = async () => new Response(body, { status: 200, headers: { 'Content-Length': String(bytes.length) } });
    const reply = await requestWithDeadline(fetch, url, {}, { deadlineMs: 1000 });
    expect(reply.text).toBe(text);
  });

  it('a body that is not JSON is a reply the page cannot read', async () => {
    const fetch: FetchLike = async () => new Response('<html>', { status: 200 });
    const reply = await requestWithDeadline(fetch, url, {}, { deadlineMs: 1000 });
    await expect(reply.json()).rejects.toMatchObject({ name: 'ReplyShapeError', message: "The web service's reply could not be read (it is not JSON)." });
  });

  it("keeps a success's body unread, as it came, and reads a failure's for its error text", async () => {
    const replies = [new Response('{"friends":[]}', { status: 200, statusText: 'OK' }), new Response('{"error":"Slow down"}', { status: 429 })];
    const fetch: FetchLike = async () => replies.shift()!;
    const kept = await requestKeepingBody(fetch, url, {}, { deadlineMs: 1000 });
    expect(kept).toMatchObject({ ok: true, status: 200, statusText: 'OK' });
    expect('body' in kept && (await kept.body.text())).toBe('{"friends":[]}');
    const refused = await requestKeepingBody(fetch, url, {}, { deadlineMs: 1000 });
    expect('body' in refused).toBe(false);
    expect([refused.ok, refused.status, 'json' in refused && (await refused.json())]).toEqual([false, 429, { error: 'Slow down' }]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
