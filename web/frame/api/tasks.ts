// The developer task board, with each title's task list kept locally. Tasks are created and
// changed in that list when nobody is signed in or the web API cannot be reached; they are
// never sent later.
import { decodeOr, readEntries } from '../decode/fields';
import { signedInKey } from '../storage/user_keys';
import { enc, query, tolerantFailure, type ApiContext, type ApiReply } from './context';
import { readField, readList, readReceipt } from './read_reply';
import { DeveloperTaskRecord } from './records_community';
import { storedUser } from './session';
import type { DeveloperTask, NewDeveloperTask, TaskFilters } from './types';

export const TASKS_KEY_PREFIX = 'tovren_launcher_tasks_';

export function taskKeyFor(appId: string, taskNumber: number): string {
  return `${appId.slice(0, 4).toUpperCase()}-${taskNumber}`;
}

export function filterTasks(tasks: DeveloperTask[], filters: TaskFilters = {}): DeveloperTask[] {
  return tasks.filter(
    (task) =>
      (!filters.status || filters.status === 'all' || task.status === filters.status) &&
      (!filters.category || filters.category === 'all' || task.category === filters.category),
  );
}

export function taskOps(ctx: ApiContext) {
  // The signed-in account's own copy.
  const key = (appId: string) => signedInKey(ctx.deps.storage, TASKS_KEY_PREFIX + appId);

  // Throws the parse failure of a kept list that cannot be read.
  function readStrict(appId: string): DeveloperTask[] {
    const text = ctx.deps.storage.getItem(key(appId));
    if (text === null) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? readEntries(DeveloperTaskRecord, value) : [];
  }

  function readLenient(appId: string): DeveloperTask[] {
    try {
      return readStrict(appId);
    } catch {
      return [];
    }
  }

  function write(appId: string, tasks: DeveloperTask[]): void {
    try {
      ctx.deps.storage.setItem(key(appId), JSON.stringify(tasks));
    } catch {
      // Only the offline copy is lost.
    }
  }

  function randomSuffix(): string {
    let out = '';
    for (let i = 0; i < 5; i++) out += Math.floor(ctx.deps.random() * 36).toString(36);
    return out;
  }

  function createLocally(task: NewDeveloperTask): DeveloperTask {
    const tasks = readStrict(task.appId);
    const n = tasks.length + 1;
    const user = storedUser(ctx);
    const now = ctx.nowIso();
    const created: DeveloperTask = {
      id: `local-${ctx.deps.now().getTime()}-${randomSuffix()}`,
      appId: task.appId,
      taskNumber: n,
      taskKey: taskKeyFor(task.appId, n),
      title: task.title,
      description: task.description || null,
      status: task.status || 'todo',
      priority: task.priority || 'medium',
      category: task.category || 'feature',
      assignedToUserId: task.assignedToUserId || null,
      createdByUserId: user?.id ?? null,
      createdByName: user?.displayName || 'Developer',
      orderIndex: n,
      branchOrTag: task.branchOrTag || null,
      createdAt: now,
      updatedAt: now,
    };
    write(task.appId, [...tasks, created]);
    return created;
  }

  function updateLocally(taskId: string, appId: string, changes: Partial<DeveloperTask>): DeveloperTask {
    const tasks = readStrict(appId);
    let changed: DeveloperTask | null = null;
    const updated = tasks.map((task) => {
      if (task.id !== taskId) return task;
      const next = { ...task, ...changes, updatedAt: ctx.nowIso() };
      changed ??= next;
      return next;
    });
    if (changed === null) throw new Error('Task not found');
    write(appId, updated);
    return changed;
  }

  return {
    async getDeveloperTasks(appId: string, filters: TaskFilters = {}): Promise<DeveloperTask[]> {
      if (ctx.token()) {
        const extra = query({ status: filters.status, category: filters.category });
        try {
          const response = await ctx.send(`/developer/tasks?appId=${enc(appId)}${extra ? `&${extra}` : ''}`);
          if (response.ok) {
            const tasks = readList(DeveloperTaskRecord, await response.json(), 'tasks');
            write(appId, tasks);
            return tasks;
          }
        } catch (error) {
          ctx.warn('Failed to fetch developer tasks from server, falling back to local cache:', error);
        }
      }
      return filterTasks(readLenient(appId), filters);
    },

    async createDeveloperTask(task: NewDeveloperTask): Promise<DeveloperTask> {
      if (!ctx.token()) return createLocally(task);
      let response: ApiReply;
      try {
        response = await ctx.send('/developer/tasks', { method: 'POST', json: task });
      } catch (error) {
        if (ctx.isUnreachable(error)) return createLocally(task);
        throw error;
      }
      if (response.status === 500 || response.status === 502) return createLocally(task);
      if (!response.ok) throw await tolerantFailure(response, 'Failed to create task');
      const created = readField(DeveloperTaskRecord, await response.json(), 'task', 'task');
      write(task.appId, [...readLenient(task.appId), created]);
      return created;
    },

    async updateDeveloperTask(taskId: string, appId: string, changes: Partial<DeveloperTask>): Promise<DeveloperTask> {
      if (!ctx.token()) return updateLocally(taskId, appId, changes);
      let response: ApiReply;
      try {
        response = await ctx.send(`/developer/tasks/${enc(taskId)}`, { method: 'PATCH', json: changes });
      } catch (error) {
        if (ctx.isUnreachable(error)) return updateLocally(taskId, appId, changes);
        throw error;
      }
      if (!response.ok) return updateLocally(taskId, appId, changes);
      // A confirmation without a readable task is taken like a refusal: the change is made here.
      const reply: unknown = readReceipt(await response.json()).task;
      const task = decodeOr(DeveloperTaskRecord, reply, null);
      if (task === null) return updateLocally(taskId, appId, changes);
      // The reply's own fields go over the kept entry; defaults fill only what both lack.
      const merged = (entry: DeveloperTask) => decodeOr(DeveloperTaskRecord, { ...entry, ...(reply as object) }, entry);
      write(appId, readLenient(appId).map((entry) => (entry.id === taskId ? merged(entry) : entry)));
      return task;
    },

    async deleteDeveloperTask(taskId: string, appId: string): Promise<void> {
      if (ctx.token()) {
        try {
          await ctx.send(`/developer/tasks/${enc(taskId)}`, { method: 'DELETE' });
        } catch {
          // The local list below is changed either way.
        }
      }
      write(appId, readLenient(appId).filter((task) => task.id !== taskId));
    },
  };
}
