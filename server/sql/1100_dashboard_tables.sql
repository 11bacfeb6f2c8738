-- The assessment items the staff dashboard counts ("draft/review items"). No screen writes them:
-- staff of the school read them, and rows come only from the school's own data loads.

create table public.assessments (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  title text not null default '' check (char_length(title) <= 300),
  status text not null default 'draft' check (status in ('draft', 'review', 'published', 'archived')),
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index assessments_school_status_idx on public.assessments (school_id, status);

alter table public.assessments enable row level security;
call velmora_private.add_staff_read_rule('public.assessments');
grant select on public.assessments to authenticated;
