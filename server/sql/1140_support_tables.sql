-- The support desk: tickets that school users raise and the messages of each ticket's thread.
-- A ticket is read by the account that raised it and by the platform operators; an internal note
-- is read by operators only, however it is asked for (the table, an embed or a procedure). Every
-- change goes through the procedures of 1141.

create sequence velmora_private.support_ticket_numbers;

create table public.support_tickets (
  id uuid primary key default gen_random_uuid(),
  ticket_number text not null unique
    default 'VEL-' || lpad(nextval('velmora_private.support_ticket_numbers')::text, 6, '0'),
  school_id uuid references public.schools (id) on delete cascade,
  created_by uuid not null,
  assigned_to uuid,
  category text not null default 'other' check (category in (
    'login', 'admissions', 'students', 'teachers', 'assessments', 'marks', 'results', 'attendance',
    'reports', 'fees', 'payroll', 'library', 'portal', 'other')),
  subject text not null check (char_length(subject) between 3 and 160),
  description text not null check (char_length(description) between 5 and 4000),
  priority text not null default 'normal' check (priority in ('normal', 'urgent')),
  status text not null default 'open'
    check (status in ('open', 'in_progress', 'waiting_on_school', 'resolved', 'closed')),
  current_route text check (char_length(current_route) <= 300),
  role_snapshot text,
  school_name_snapshot text,
  diagnostics jsonb not null default '{}'
    check (jsonb_typeof(diagnostics) = 'object' and octet_length(diagnostics::text) <= 4096),
  created_at timestamptz not null default now(),
  last_activity_at timestamptz default now(),
  resolved_at timestamptz,
  closed_at timestamptz,
  constraint support_tickets_created_by_fkey foreign key (created_by)
    references public.school_users (id) on delete cascade,
  constraint support_tickets_assigned_to_fkey foreign key (assigned_to)
    references public.school_users (id) on delete set null
);
create index support_tickets_raiser_idx on public.support_tickets (created_by, last_activity_at desc nulls last);
create index support_tickets_activity_idx on public.support_tickets (last_activity_at desc nulls last);
create index support_tickets_assignee_idx on public.support_tickets (assigned_to);
create index support_tickets_school_idx on public.support_tickets (school_id);

create table public.support_messages (
  id uuid primary key default gen_random_uuid(),
  ticket_id uuid not null references public.support_tickets (id) on delete cascade,
  sender_user_id uuid not null,
  sender_role text not null,
  message text not null check (char_length(message) between 1 and 4000),
  internal_note boolean not null default false,
  created_at timestamptz not null default now(),
  constraint support_messages_sender_user_id_fkey foreign key (sender_user_id)
    references public.school_users (id) on delete cascade
);
create index support_messages_ticket_idx on public.support_messages (ticket_id, created_at desc);
create index support_messages_sender_idx on public.support_messages (sender_user_id);

alter table public.support_tickets enable row level security;
alter table public.support_messages enable row level security;

create policy support_tickets_read on public.support_tickets for select to authenticated
  using (created_by = (select auth.uid()) or (select velmora_private.is_operator()));

-- The raiser reads the public messages of its own tickets (the ticket looked up by key).
create policy support_messages_read on public.support_messages for select to authenticated
  using ((select velmora_private.is_operator())
         or (not internal_note
             and exists (select from public.support_tickets t
                         where t.id = ticket_id and t.created_by = (select auth.uid()))));

grant select on public.support_tickets, public.support_messages to authenticated;
