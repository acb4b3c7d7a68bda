// A request sent with its body's progress seen, for the page's long uploads: fetch tells nothing
// of a body on its way until the answer comes, so a part that stalled could not be told from a
// slow one. It answers as fetch does: a Response, a TypeError when nothing readable came back,
// an AbortError when its signal aborts it.
import type { ProgressFetch } from './deadline';

// Statuses whose Response may carry no body.
const NO_BODY = new Set([101, 204, 205, 304]);

export const sendWithProgress: ProgressFetch = (url, init, sent) =>
  new Promise<Response>((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    const signal = init.signal;
    const abort = () => xhr.abort();
    const done = () => signal?.removeEventListener('abort', abort);
    xhr.open(init.method ?? 'GET', url);
    for (const [name, value] of Object.entries((init.headers ?? {}) as Record<string, string>)) xhr.setRequestHeader(name, value);
    xhr.upload.onprogress = () => sent();
    xhr.upload.onload = () => sent();
    xhr.onload = () => {
      done();
      const headers = new Headers();
      const retryAfter = xhr.getResponseHeader('Retry-After');
      if (retryAfter !== null) headers.set('Retry-After', retryAfter);
      resolve(new Response(NO_BODY.has(xhr.status) ? null : xhr.responseText, { status: xhr.status, statusText: xhr.statusText, headers }));
    };
    xhr.onerror = () => {
      done();
      reject(new TypeError('Failed to fetch'));
    };
    xhr.onabort = () => {
      done();
      reject(new DOMException('The operation was aborted.', 'AbortError'));
    };
    if (signal?.aborted) {
      reject(new DOMException('The operation was aborted.', 'AbortError'));
      return;
    }
    signal?.addEventListener('abort', abort);
    xhr.send((init.body ?? null) as XMLHttpRequestBodyInit | null);
  });
