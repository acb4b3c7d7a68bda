// The developer task board, with each title's task list kept locally. Tasks are created and
// changed in that list when nobody is signed in or the web API cannot be reached; they are
// never sent later.
import { decodeOr, readEntries } from '../decode/fields';
import { accountScope, type AccountScope } from '../storage/account_scope';
import { enc, query, tolerantFailure, type ApiContext, type ApiReply } from './context';
import { readField, readList, readReceipt, readReply } from './read_reply';
import { DeveloperTaskRecord } from './records_community';
import { storedUser } from './session';
import type { DeveloperTask, NewDeveloperTask, TaskFilters } from './types';

export const TASKS_KEY_PREFIX = 'tovren_launcher_tasks_';

function taskKeyFor(appId: string, taskNumber: number): string {
  return `${appId.slice(0, 4).toUpperCase()}-${taskNumber}`;
}

function filterTasks(tasks: DeveloperTask[], filters: TaskFilters = {}): DeveloperTask[] {
  return tasks.filter(
    (task) =>
      (!filters.status || filters.status === 'all' || task.status === filters.status) &&
      (!filters.category || filters.category === 'all' || task.category === filters.category),
  );
}

export function taskOps(ctx: ApiContext) {
  // The copy of the account signed in when the operation began: a reply that arrives after a
  // sign-out or a switch still lands in that account's copy.
  const signedIn = (): AccountScope => accountScope(ctx.deps.storage);

  // Throws the parse failure of a kept list that cannot be read.
  function readStrict(appId: string, account: AccountScope): DeveloperTask[] {
    const text = account.read(TASKS_KEY_PREFIX + appId);
    if (text === null) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? readEntries(DeveloperTaskRecord, value) : [];
  }

  function readLenient(appId: string, account: AccountScope): DeveloperTask[] {
    try {
      return readStrict(appId, account);
    } catch {
      return [];
    }
  }

  function write(appId: string, tasks: DeveloperTask[], account: AccountScope): void {
    try {
      account.write(TASKS_KEY_PREFIX + appId, JSON.stringify(tasks));
    } catch {
      // Only the offline copy is lost.
    }
  }

  function randomSuffix(): string {
    let out = '';
    for (let i = 0; i < 5; i++) out += Math.floor(ctx.deps.random() * 36).toString(36);
    return out;
  }

  function createLocally(task: NewDeveloperTask, account: AccountScope): DeveloperTask {
    const tasks = readStrict(task.appId, account);
    const n = tasks.length + 1;
    const user = storedUser(ctx);
    const now = ctx.nowIso();
    // Read as a kept task is read, so that a status the board does not know is the one a later
    // read of the kept list gives.
    const created = readReply(DeveloperTaskRecord, {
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
    }, 'task');
    write(task.appId, [...tasks, created], account);
    return created;
  }

  function updateLocally(taskId: string, appId: string, changes: Partial<DeveloperTask>, account: AccountScope): DeveloperTask {
    const tasks = readStrict(appId, account);
    let changed: DeveloperTask | null = null;
    const updated = tasks.map((task) => {
      if (task.id !== taskId) return task;
      const next = { ...task, ...changes, updatedAt: ctx.nowIso() };
      changed ??= next;
      return next;
    });
    if (changed === null) throw new Error('Task not found');
    write(appId, updated, account);
    return changed;
  }

  return {
    async getDeveloperTasks(appId: string, filters: TaskFilters = {}): Promise<DeveloperTask[]> {
      const account = signedIn();
      if (ctx.token()) {
        const extra = query({ status: filters.status, category: filters.category });
        try {
          const response = await ctx.send(`/developer/tasks?appId=${enc(appId)}${extra ? `&${extra}` : ''}`);
          if (response.ok) {
            const tasks = readList(DeveloperTaskRecord, await response.json(), 'tasks');
            write(appId, tasks, account);
            return tasks;
          }
        } catch (error) {
          ctx.warn('Failed to fetch developer tasks from server, falling back to local cache:', error);
        }
      }
      return filterTasks(readLenient(appId, account), filters);
    },

    async createDeveloperTask(task: NewDeveloperTask): Promise<DeveloperTask> {
      const account = signedIn();
      if (!ctx.token()) return createLocally(task, account);
      let response: ApiReply;
      try {
        response = await ctx.send('/developer/tasks', { method: 'POST', json: task });
      } catch (error) {
        if (ctx.isUnreachable(error)) return createLocally(task, account);
        throw error;
      }
      if (response.status === 500 || response.status === 502) return createLocally(task, account);
      if (!response.ok) throw await tolerantFailure(response, 'Failed to create task');
      const created = readField(DeveloperTaskRecord, await response.json(), 'task', 'task');
      write(task.appId, [...readLenient(task.appId, account), created], account);
      return created;
    },

    async updateDeveloperTask(taskId: string, appId: string, changes: Partial<DeveloperTask>): Promise<DeveloperTask> {
      const account = signedIn();
      if (!ctx.token()) return updateLocally(taskId, appId, changes, account);
      let response: ApiReply;
      try {
        response = await ctx.send(`/developer/tasks/${enc(taskId)}`, { method: 'PATCH', json: changes });
      } catch (error) {
        if (ctx.isUnreachable(error)) return updateLocally(taskId, appId, changes, account);
        throw error;
      }
      if (!response.ok) return updateLocally(taskId, appId, changes, account);
      // A confirmation without a readable task is taken like a refusal: the change is made here.
      const reply: unknown = readReceipt(await response.json()).task;
      const task = decodeOr(DeveloperTaskRecord, reply, null);
      if (task === null) return updateLocally(taskId, appId, changes, account);
      // The reply's own fields go over the kept entry; defaults fill only what both lack.
      const merged = (entry: DeveloperTask) => decodeOr(DeveloperTaskRecord, { ...entry, ...(reply as object) }, entry);
      write(appId, readLenient(appId, account).map((entry) => (entry.id === taskId ? merged(entry) : entry)), account);
      return task;
    },

    async deleteDeveloperTask(taskId: string, appId: string): Promise<void> {
      const account = signedIn();
      if (ctx.token()) {
        try {
          await ctx.send(`/developer/tasks/${enc(taskId)}`, { method: 'DELETE' });
        } catch {
          // The local list below is changed either way.
        }
      }
      write(appId, readLenient(appId, account).filter((task) => task.id !== taskId), account);
    },
  };
}
