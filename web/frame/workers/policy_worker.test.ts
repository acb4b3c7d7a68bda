import { afterEach, describe, expect, it, vi } from 'vitest';
import { startPolicyWorker } from './policy_worker';

// A script request the test answers, and workers that record how they were made and what they got.
const requests: { url: string; answer(status: number): void; fail(): void }[] = [];
const workers: { url: string; options: WorkerOptions; got: unknown[]; terminated: boolean; onmessage: ((event: MessageEvent) => void) | null }[] = [];

class FakeRequest {
  status = 0;
  response: Blob | null = null;
  responseType = '';
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  private url = '';
  open(_method: string, url: string) {
    this.url = url;
  }
  send() {
    requests.push({
      url: this.url,
      answer: (status) => {
        this.status = status;
        this.response = new Blob(['postMessage(1)'], { type: 'text/plain' });
        this.onload?.();
      },
      fail: () => this.onerror?.(),
    });
  }
}

class FakeWorker {
  got: unknown[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  constructor(
    public url: string,
    public options: WorkerOptions,
  ) {
    workers.push(this);
  }
  postMessage(message: unknown) {
    this.got.push(message);
  }
  terminate() {
    this.terminated = true;
  }
}

function stubBrowser() {
  vi.stubGlobal('XMLHttpRequest', FakeRequest);
  vi.stubGlobal('Worker', FakeWorker);
  vi.stubGlobal('URL', Object.assign(Object.create(URL) as typeof URL, { createObjectURL: () => 'blob:tovren://localhost/1', revokeObjectURL: vi.fn() }));
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.unstubAllGlobals();
  requests.length = 0;
  workers.length = 0;
});

describe('a worker started under the page policy', () => {
  it('starts from a blob of its script and gets, in order, what was posted while it was read', async () => {
    stubBrowser();
    const worker = startPolicyWorker('/assets/list_worker.js', 'lists')!;
    worker.postMessage({ id: 1 });
    worker.postMessage({ id: 2 });
    expect(requests.map((r) => r.url)).toEqual(['/assets/list_worker.js']);
    expect(workers).toEqual([]);
    requests[0].answer(200);
    await settle();
    expect(workers).toHaveLength(1);
    expect(workers[0].url).toBe('blob:tovren://localhost/1');
    expect(workers[0].options).toEqual({ type: 'module', name: 'lists' });
    worker.postMessage({ id: 3 });
    expect(workers[0].got).toEqual([{ id: 1 }, { id: 2 }, { id: 3 }]);
    const heard: unknown[] = [];
    worker.onmessage = (event) => heard.push(event.data);
    workers[0].onmessage?.({ data: 'part' } as MessageEvent);
    expect(heard).toEqual(['part']);
  });

  it.each([
    ['cannot be read', (r: (typeof requests)[0]) => r.fail()],
    ['is answered with an error status', (r: (typeof requests)[0]) => r.answer(404)],
  ])('is an error when its script %s, and starts nothing', async (_case, answer) => {
    stubBrowser();
    const worker = startPolicyWorker('/assets/w.js', 'w')!;
    const onerror = vi.fn();
    worker.onerror = onerror;
    answer(requests[0]);
    await settle();
    expect(onerror).toHaveBeenCalledTimes(1);
    expect(workers).toEqual([]);
  });

  it('ended before its script came, it never starts', async () => {
    stubBrowser();
    const worker = startPolicyWorker('/assets/w.js', 'w')!;
    worker.terminate();
    requests[0].answer(200);
    await settle();
    expect(workers).toEqual([]);
  });
});
